#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/sharded_counter.h"

// Why the server said no: a connection, a frame or a move. Each is counted.
enum class Refusal : uint8_t {
    ConnectionCap,  // the total of connections open
    AddressCap,     // connections from one address
    BadFrame,       // the decoder or the transport refused the bytes
    ByteRate,       // more than max_bytes_per_second
    MessageRate,    // more than max_messages_per_second
    StalledReader,  // frames queued for a client that does not read
    Silent,         // no connect in time, or nothing heard for `idle`
    BadConnect,     // first frame not a valid connect, a second connect, too many players
    MoveOutOfTurn,
    MoveIllegal,
    MoveMalformed,
    MoveOutOfMatch,  // not in a match
    MoveAfterEnd,    // the board has ended the match
    Stopping,        // the server is stopping
};
inline constexpr size_t kRefusalCount = size_t(Refusal::Stopping) + 1;
const char* RefusalName(Refusal cause);

// The figures the admin port shows; written from any thread without locks.
class ServerMetrics {
  public:
    using Clock = std::chrono::steady_clock;
    // Upper bounds of the relay latency buckets, in microseconds (the last is +Inf).
    static constexpr std::array<uint32_t, 12> kLatencyBoundsUs = {
        50, 100, 250, 500, 1000, 2500, 5000, 10000, 25000, 50000, 100000, 1000000};

    std::atomic<uint64_t> connections_accepted{0};
    std::atomic<int64_t> connections_open{0};
    std::atomic<int64_t> players_queued{0};
    std::atomic<int64_t> matches_running{0};
    std::atomic<uint64_t> matches_finished{0};
    ShardedCounter moves_relayed;  // added to by every match's thread

    void Refused(Refusal cause) { refusals_[size_t(cause)].fetch_add(1, kRelaxed); }
    uint64_t Refusals(Refusal cause) const { return refusals_[size_t(cause)].load(kRelaxed); }
    // From the mover's bytes read to the opponent's frame handed to its socket.
    void RelayLatency(Clock::duration latency);

    // The Prometheus text exposition of all of the above.
    std::string Text() const;

  private:
    static constexpr auto kRelaxed = std::memory_order_relaxed;
    std::array<std::atomic<uint64_t>, kRefusalCount> refusals_{};
    // Every relay writes these: from all the I/O threads at once.
    std::array<ShardedCounter, kLatencyBoundsUs.size() + 1> latency_buckets_{};
    ShardedCounter latency_sum_us_;
};

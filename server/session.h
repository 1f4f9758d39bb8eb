#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include "net/message.h"
#include "net/message_decoder.h"
#include "net/message_encoder.h"
#include "server/connection_limits.h"
#include "server/link.h"
#include "server/server_config.h"

// One client connection: a reader, a writer with its queue, and a watchdog, as three
// coroutines on the server's io_context. The session enforces the connection's limits itself
// and closes on any of them: a frame the decoder refuses, a frame over kMaxFirstContent before
// the connection has announced itself, no "connect" within `connect_wait`, more than
// max_bytes_per_second or max_messages_per_second, more than max_queued_frames waiting for a
// reader that does not read, or nothing heard for `idle` (halfway there it sends an empty
// "makemove", which a live client answers with "confirm", so only a dead or silent peer reaches
// the limit). Map values are never inflated: the server has no use for a client's map.
class Session : public Link, public std::enable_shared_from_this<Session> {
  public:
    using Clock = std::chrono::steady_clock;

    // A "connect" with the longest identity is about 100 bytes.
    static constexpr size_t kMaxFirstContent = 512;

    Session(asio::ip::tcp::socket socket, SessionHandler& handler, const ServerConfig& config,
            uint64_t id, ConnectionLimits::Slot slot);
    void Start();

    // Frames `message` and queues it; a queue over the limit closes the session.
    void Send(const Message& message) override;
    // Idempotent; the handler hears of it once.
    void Close(const std::string& reason) override;

    bool Open() const { return !closed_; }
    uint64_t Id() const override { return id_; }
    const std::string& Peer() const override { return peer_; }
    // The remote address as the per-address limits count it.
    const std::string& Address() const override { return slot_.Address(); }

  private:
    asio::awaitable<void> Reader(std::shared_ptr<Session> self);
    // One chunk read: counted against the byte rate, decoded, its messages handed on.
    void Take(const std::shared_ptr<Session>& self, std::span<const uint8_t> bytes);
    asio::awaitable<void> Writer(std::shared_ptr<Session> self);
    asio::awaitable<void> Watchdog(std::shared_ptr<Session> self);
    bool WithinRate(Clock::time_point now);
    bool WithinByteRate(size_t bytes, Clock::time_point now);

    asio::ip::tcp::socket socket_;
    SessionHandler& handler_;
    const ServerConfig& config_;
    const uint64_t id_;
    std::string peer_;
    ConnectionLimits::Slot slot_;  // given back at Close: the descriptor is free then

    MessageDecoder decoder_;
    MessageEncoder encoder_;
    std::deque<std::vector<uint8_t>> outbox_;  // front is being written
    asio::steady_timer write_signal_;          // never expires; cancelled to wake the writer
    asio::steady_timer watchdog_timer_;
    Clock::time_point last_heard_;
    bool probed_ = false;
    std::deque<Clock::time_point> recent_;  // arrival times of the last messages, for the rate
    double byte_budget_;                    // bytes that may still arrive now
    Clock::time_point budget_time_;
    const Clock::time_point opened_;
    bool announced_ = false;  // the decoder's content limit is raised once identity is set
    bool closed_ = false;
};

#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include "net/message.h"
#include "net/message_decoder.h"
#include "server/connection_limits.h"
#include "server/link.h"
#include "server/server_config.h"
#include "server/server_metrics.h"
#include "server/stream_transport.h"

// One client connection: a reader, a writer with its queue, and a watchdog, as three
// coroutines on the connection's executor (its thread's io_context, or a strand). The session
// enforces the connection's limits itself and closes on any of them: a frame the decoder refuses, a
// frame over kMaxFirstContent before the connection has announced itself, no "connect" within
// `connect_wait`, more than max_bytes_per_second or max_messages_per_second, more than
// max_queued_frames waiting for a reader that does not read, or nothing heard for `idle` (halfway
// there it sends an empty "makemove", which a live client answers with "confirm", so only a dead or
// silent peer reaches the limit). Map values are never inflated: the server has no use for a
// client's map.
//
// What carries the frames over the socket (plain TCP or WebSocket) is the transport's business;
// the limits count the bytes read from the socket, whatever they carry.
//
// Send, Close, CloseWhenSent and Announce are the handler's calls, made on its executor; they are
// carried out on the connection's, handed over by the handler (SessionHandler::Hand). Relay is a
// match's, made on its executor. While the player is in a match, its moves and reports go to
// the match's seat instead of the handler.
class Session : public Link, public std::enable_shared_from_this<Session> {
  public:
    using Clock = std::chrono::steady_clock;

    // A "connect" with the longest identity is about 100 bytes.
    static constexpr size_t kMaxFirstContent = 512;

    // `socket` is bound to the connection's executor, which runs one handler at a time.
    Session(asio::ip::tcp::socket socket, SessionHandler& handler, const ServerConfig& config,
            uint64_t id, ConnectionLimits::Slot slot, const StreamTransport::Factory& transport,
            ServerMetrics& metrics);
    void Start();

    // Frames `message` on the connection's thread and queues the bytes; a queue over the limit
    // closes the session.
    // `relayed_from`: when the move this relays was read, for the latency figures.
    void Send(const Message& message, Clock::time_point relayed_from) override;
    using Link::Send;
    // As Send, from a match's executor: framed at once when that is the connection's own.
    void Relay(const Message& message, Clock::time_point relayed_from) override;
    asio::any_io_executor Home() const override { return home_; }
    // Idempotent; the handler hears of it once, and of no message after this call.
    void Close(const std::string& reason) override;
    // Closes once what is queued has been written (the last words of a stopping server).
    void CloseWhenSent(const std::string& reason) override;
    // The connection has said who it is: its frames may be larger, its watchdog waits longer.
    void Announce() override;

    bool Open() const override { return !closed_.load(std::memory_order_relaxed); }
    uint64_t Id() const override { return id_; }
    const std::string& Peer() const override { return peer_; }
    // The remote address as the per-address limits count it.
    const std::string& Address() const override { return address_; }

  private:
    struct Outgoing {
        std::vector<uint8_t> bytes;
        Clock::time_point relayed_from;  // none unless a relayed move
    };

    // On the connection's executor.
    void Frame(const Message& message, Clock::time_point relayed_from);
    void DoClose(const std::string& reason);
    void Refuse(Refusal cause, const std::string& reason);
    asio::awaitable<void> Reader(std::shared_ptr<Session> self);
    // One chunk read: counted against the byte rate, decoded, its messages handed on.
    void Take(const std::shared_ptr<Session>& self, std::span<const uint8_t> bytes);
    // False once the session is closed.
    bool Handle(const std::shared_ptr<Session>& self, const Message& message,
                Clock::time_point now);
    // Bytes for the socket; a queue over the limit closes the session.
    void Queue(std::vector<uint8_t> bytes);
    asio::awaitable<void> Writer(std::shared_ptr<Session> self);
    asio::awaitable<void> Watchdog(std::shared_ptr<Session> self);
    bool WithinRate(Clock::time_point now);
    bool WithinByteRate(size_t bytes, Clock::time_point now);

    asio::ip::tcp::socket socket_;
    const asio::any_io_executor home_;  // the socket's
    SessionHandler& handler_;
    const ServerConfig& config_;
    ServerMetrics& metrics_;
    const uint64_t id_;
    std::string peer_;
    const std::string address_;
    ConnectionLimits::Slot slot_;  // given back at Close: the descriptor is free then

    std::unique_ptr<StreamTransport> transport_;
    MessageDecoder decoder_;
    std::deque<Outgoing> outbox_;      // front is being written
    Clock::time_point relayed_from_;   // of the frame the transport is being handed
    asio::steady_timer write_signal_;  // never expires; cancelled to wake the writer
    bool writer_asleep_ = false;       // waiting for write_signal_, nothing of it half written
    asio::steady_timer watchdog_timer_;
    Clock::time_point last_heard_;
    bool probed_ = false;
    std::deque<Clock::time_point> recent_;  // arrival times of the last messages, for the rate
    double byte_budget_;                    // bytes that may still arrive now
    Clock::time_point budget_time_;
    const Clock::time_point opened_;
    bool announced_ = false;
    std::string close_when_sent_;  // set: close once the outbox is empty
    std::atomic<bool> closed_{false};
    std::atomic<bool> dropped_{false};  // closed by the handler: messages in flight are dropped
};

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <asio/any_io_executor.hpp>

#include "net/message.h"

struct Player;
class Link;

// Where a link's moves and reports go while its player is in a match: straight to the match,
// past the handler. Take is called on the connection's thread.
class Seat {
  public:
    virtual ~Seat() = default;
    virtual void Take(const std::shared_ptr<Link>& link, const Message& message,
                      std::chrono::steady_clock::time_point arrived) = 0;
};

// One player's line to the lobby: a connection of this process, or one that another process of
// a cluster holds and relays. The calls are the handler's, made on its executor.
class Link {
  public:
    using Clock = std::chrono::steady_clock;

    virtual ~Link() = default;

    // Queues `message` for the player; `relayed_from`: when the move this relays was read.
    virtual void Send(const Message& message, Clock::time_point relayed_from) = 0;
    void Send(const Message& message) { Send(message, Clock::time_point{}); }
    // Idempotent; the handler hears of it once, and of no message after this call.
    virtual void Close(const std::string& reason) = 0;
    // Closes once what is queued has been written (the last words of a stopping server).
    virtual void CloseWhenSent(const std::string& reason) = 0;
    // The connection has said who it is: its frames may be larger, its watchdog waits longer.
    virtual void Announce() = 0;
    // As Send, from the executor of a match the player is in (see Home).
    virtual void Relay(const Message& message, Clock::time_point relayed_from) {
        Send(message, relayed_from);
    }
    // Where a match of this player may run to spare its moves a change of thread; none: on the
    // handler's executor.
    virtual asio::any_io_executor Home() const { return {}; }

    // Set and cleared by the handler, read on the connection's thread.
    void Sit(std::weak_ptr<Seat> seat) {
        const std::lock_guard lock(seat_lock_);
        seat_ = std::move(seat);
    }
    std::shared_ptr<Seat> SeatNow() const {
        const std::lock_guard lock(seat_lock_);
        return seat_.lock();
    }

    virtual bool Open() const = 0;
    virtual uint64_t Id() const = 0;
    virtual const std::string& Peer() const = 0;
    // The remote address as the per-address limits count it.
    virtual const std::string& Address() const = 0;

    // The handler's own: read and written on its executor only; empty before "connect".
    std::string identity;
    // The handler's record of `identity`, set with it: valid while the handler hears from this
    // link (the handler keeps a connected player, and hears nothing once it closed one).
    Player* player = nullptr;

  private:
    mutable std::mutex seat_lock_;
    std::weak_ptr<Seat> seat_;
};

// What a link reports to the matchmaking logic. Both calls run on the handler's executor (one
// strand), posted there in the order the link saw things.
class SessionHandler {
  public:
    using Clock = std::chrono::steady_clock;

    virtual ~SessionHandler() = default;
    virtual const asio::any_io_executor& Executor() const = 0;
    // Runs `work` on `to` (a connection's executor), in the order handed; called on Executor().
    virtual void Hand(const asio::any_io_executor& to, std::function<void()> work) = 0;
    // `arrived`: when the bytes that completed the message were read.
    virtual void OnMessage(const std::shared_ptr<Link>& link, const Message& message,
                           Clock::time_point arrived) = 0;
    // Called once after the link closed for any reason (also when the handler closed it);
    // always from a fresh handler, never from inside Close.
    virtual void OnClosed(Link& link, const std::string& reason) = 0;
};

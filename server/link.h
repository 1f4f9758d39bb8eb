#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <asio/any_io_executor.hpp>

#include "net/message.h"

struct Player;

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

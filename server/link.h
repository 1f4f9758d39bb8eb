#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/message.h"

// One player's line to the lobby: a connection of this process, or one that another process of
// a cluster holds and relays.
class Link {
  public:
    virtual ~Link() = default;

    // Queues `message` for the player.
    virtual void Send(const Message& message) = 0;
    // Idempotent; the handler hears of it once, later.
    virtual void Close(const std::string& reason) = 0;
    virtual uint64_t Id() const = 0;
    virtual const std::string& Peer() const = 0;
    // The remote address as the per-address limits count it.
    virtual const std::string& Address() const = 0;

    // Set by the handler once the connection has announced itself; empty before.
    std::string identity;
};

// What a link reports to the matchmaking logic. Both calls run on the server's one thread.
class SessionHandler {
  public:
    virtual ~SessionHandler() = default;
    virtual void OnMessage(const std::shared_ptr<Link>& link, const Message& message) = 0;
    // Called once after the link closed for any reason (also when the handler closed it);
    // always from a fresh handler, never from inside Close.
    virtual void OnClosed(Link& link, const std::string& reason) = 0;
};

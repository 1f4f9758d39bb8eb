#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "server/link.h"

class Coordinator;

// A player connected to some process of the cluster, as the coordinator's lobby sees it: what
// the lobby sends goes to that process through Redis, which hands it to the connection.
class RemoteLink : public Link {
  public:
    RemoteLink(Coordinator& owner, std::string node_name, uint64_t session_id, uint64_t id,
               std::string peer, std::string address)
        : node(std::move(node_name)),
          session(session_id),
          owner_(owner),
          id_(id),
          peer_(std::move(peer)),
          address_(std::move(address)) {}

    void Send(const Message& message, Clock::time_point relayed_from) override;
    using Link::Send;
    // The lobby closes it: the process holding the connection is told to close it.
    void Close(const std::string& reason) override;
    void CloseWhenSent(const std::string& reason) override;
    // The process holding the connection raised its limits when it saw the connect.
    void Announce() override {}
    // The connection is gone already (closed there, or its process is).
    void Gone(const std::string& reason);
    bool Open() const override { return open_; }

    uint64_t Id() const override { return id_; }
    const std::string& Peer() const override { return peer_; }
    const std::string& Address() const override { return address_; }

    const std::string node;  // the process holding the connection
    const uint64_t session;  // the connection's number there
    uint64_t match = 0;      // the running match its process was told of, if any

  private:
    Coordinator& owner_;
    const uint64_t id_;
    const std::string peer_;
    const std::string address_;
    bool open_ = true;
};

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/signal_set.hpp>

#include "server/cluster/cluster_node.h"
#include "server/connection_limits.h"
#include "server/lobby.h"
#include "server/log_throttle.h"
#include "server/map_catalogue.h"
#include "server/server_config.h"

// The matchmaking server: an acceptor and the lobby on one io_context, run by one thread.
// Scaled by running more processes, never by locks. The acceptor keeps the connection limits
// (in all, and per address) and rests a moment when accepting fails, out of descriptors most
// often, instead of trying again at once.
//
// With a Redis URL in the configuration the process is one of a cluster (ClusterNode) and its
// connections are relayed to the cluster's lobby instead of its own.
//
//     TaflServer server(config, log);  // loads the maps; throws on a bad map, folder or URL
//     server.Start();                  // binds and listens; throws when it cannot
//     server.Run();                    // until Stop()
class TaflServer {
  public:
    using LogFn = std::function<void(const std::string&)>;

    TaflServer(ServerConfig config, LogFn log);
    ~TaflServer();

    void Start();
    // The bound port (the chosen one when the configuration asked for port 0).
    uint16_t Port() const { return port_; }
    void Run();
    // Safe from any thread: Run returns soon after.
    void Stop();
    // SIGINT and SIGTERM stop the server (handled on its own thread, no second one).
    void StopOnSignals();

  private:
    asio::awaitable<void> Accept();
    void Admit(asio::ip::tcp::socket socket);
    void SetConnectionLimits();
    SessionHandler& Handler();

    // Before io_: the sessions its coroutines still hold give their slots back as it goes.
    ConnectionLimits limits_;
    asio::io_context io_;
    ServerConfig config_;
    LogFn log_;
    MapCatalogue catalogue_;
    Lobby lobby_;
    std::unique_ptr<ClusterNode> cluster_;  // with --redis: the lobby is the cluster's
    asio::ip::tcp::acceptor acceptor_;
    asio::signal_set signals_;
    uint16_t port_ = 0;
    uint64_t next_session_id_ = 1;
    // Refusals for the total and per address, each logged at most once a second.
    std::array<LogThrottle, 2> refusals_{LogThrottle(std::chrono::seconds(1)),
                                         LogThrottle(std::chrono::seconds(1))};
};

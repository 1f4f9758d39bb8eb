#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/signal_set.hpp>

#include "server/lobby.h"
#include "server/map_catalogue.h"
#include "server/server_config.h"

// The matchmaking server: an acceptor and the lobby on one io_context, run by one thread.
// Scaled by running more processes, never by locks.
//
//     TaflServer server(config, log);  // loads the maps; throws on a bad map or folder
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

    asio::io_context io_;
    ServerConfig config_;
    LogFn log_;
    MapCatalogue catalogue_;
    Lobby lobby_;
    asio::ip::tcp::acceptor acceptor_;
    asio::signal_set signals_;
    uint16_t port_ = 0;
    uint64_t next_session_id_ = 1;
};

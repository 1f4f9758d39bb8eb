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

#include "server/connection_limits.h"
#include "server/lobby.h"
#include "server/log_throttle.h"
#include "server/map_catalogue.h"
#include "server/server_config.h"
#include "server/stream_transport.h"

// The matchmaking server: an acceptor (two with WebSocket) and the lobby on one io_context, run by
// one thread. Scaled by running more processes, never by locks. The acceptor keeps the connection
// limits (in all, and per address) and rests a moment when accepting fails, out of descriptors most
// often, instead of trying again at once.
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
    // The bound WebSocket port; 0 when there is none.
    uint16_t WsPort() const { return ws_port_; }
    void Run();
    // Safe from any thread: Run returns soon after.
    void Stop();
    // SIGINT and SIGTERM stop the server (handled on its own thread, no second one).
    void StopOnSignals();

  private:
    // Binds and listens on `port`; returns the bound port.
    uint16_t Listen(asio::ip::tcp::acceptor& acceptor, uint16_t port);
    asio::awaitable<void> Accept(asio::ip::tcp::acceptor& acceptor,
                                 StreamTransport::Factory transport);
    void Admit(asio::ip::tcp::socket socket, const StreamTransport::Factory& transport);
    void SetConnectionLimits();

    // Before io_: the sessions its coroutines still hold give their slots back as it goes.
    ConnectionLimits limits_;
    asio::io_context io_;
    ServerConfig config_;
    LogFn log_;
    MapCatalogue catalogue_;
    Lobby lobby_;
    asio::ip::tcp::acceptor acceptor_;
    asio::ip::tcp::acceptor ws_acceptor_;
    asio::signal_set signals_;
    uint16_t port_ = 0;
    uint16_t ws_port_ = 0;
    uint64_t next_session_id_ = 1;
    // Refusals for the total and per address, each logged at most once a second.
    std::array<LogThrottle, 2> refusals_{LogThrottle(std::chrono::seconds(1)),
                                         LogThrottle(std::chrono::seconds(1))};
};

#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/signal_set.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>

#include "server/admin_port.h"
#include "server/async_log.h"
#include "server/cluster/cluster_node.h"
#include "server/connection_limits.h"
#include "server/lobby.h"
#include "server/log_throttle.h"
#include "server/map_catalogue.h"
#include "server/server_config.h"
#include "server/server_metrics.h"
#include "server/stream_transport.h"

// One I/O thread's context. Its pending work can be dropped before any context is destroyed:
// work queued on one thread may hold what lives on another's (a match both its players' links).
class IoContext : public asio::io_context {
  public:
    IoContext() : asio::io_context(1) {}
    using asio::io_context::shutdown;
};

// The matchmaking server: `threads` threads, each running an io_context of its own. Each
// connection lives on one of them (dealt round), and each started match on its attackers'
// connection's; the lobby (queue, pairing, grace periods) and the acceptors have a strand each
// on the first. They hand work to each other by posting;
// one thread per context saves the wake-ups a shared context costs on every hand-over. The
// acceptor keeps the connection limits (in all, and per address) and rests a moment when
// accepting fails, out of descriptors most often, instead of trying again at once. Log lines go
// to a writer thread.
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
    // The bound WebSocket port; 0 when there is none.
    uint16_t WsPort() const { return ws_port_; }
    // Runs the first io_context on this thread and the others on threads - 1 more, until Stop().
    void Run();
    // The bound admin port; 0 when there is none.
    uint16_t AdminPort() const { return admin_port_; }
    // Safe from any thread: Run returns soon after.
    void Stop();
    // Safe from any thread, once: accepts no more connections, sends the queue back to the
    // menu, lets the matches being played go on for the drain period (or until none is left),
    // then closes every connection and stops.
    void Drain();
    // SIGTERM drains, SIGINT (or a second SIGTERM) stops at once.
    void StopOnSignals();

    const ServerMetrics& Metrics() const { return metrics_; }

  private:
    // Binds and listens on `port`; returns the bound port.
    uint16_t Listen(asio::ip::tcp::acceptor& acceptor, uint16_t port);
    asio::awaitable<void> Accept(asio::ip::tcp::acceptor& acceptor,
                                 StreamTransport::Factory transport);
    void Admit(asio::ip::tcp::socket socket, const StreamTransport::Factory& transport);
    void SetConnectionLimits();
    asio::io_context& NextContext();
    void WaitForSignal();
    // On the lobby's strand.
    void EndDrain(const std::string& why);
    SessionHandler& Handler();

    ServerMetrics metrics_;
    AsyncLog log_buffer_;  // outlives everything that logs
    // Before the contexts: the sessions their coroutines still hold give their slots back.
    ConnectionLimits limits_;
    std::vector<std::unique_ptr<IoContext>> contexts_;
    asio::io_context& io_;     // the first: lobby, acceptors, admin port, signals
    size_t next_context_ = 0;  // on the acceptors' strand
    ServerConfig config_;
    LogFn log_;
    MapCatalogue catalogue_;
    asio::strand<asio::io_context::executor_type> lobby_strand_;
    asio::strand<asio::io_context::executor_type> accept_strand_;
    Lobby lobby_;
    std::unique_ptr<ClusterNode> cluster_;  // with --redis: the lobby is the cluster's
    asio::ip::tcp::acceptor acceptor_;
    asio::ip::tcp::acceptor ws_acceptor_;
    asio::signal_set signals_;
    std::unique_ptr<::AdminPort> admin_;
    asio::steady_timer drain_timer_;  // on the lobby's strand
    std::atomic<bool> draining_{false};
    bool drain_ended_ = false;  // on the lobby's strand
    uint16_t port_ = 0;
    uint16_t ws_port_ = 0;
    uint16_t admin_port_ = 0;
    uint64_t next_session_id_ = 1;
    // Refusals for the total and per address, each logged at most once a second.
    std::array<LogThrottle, 2> refusals_{LogThrottle(std::chrono::seconds(1)),
                                         LogThrottle(std::chrono::seconds(1))};
};

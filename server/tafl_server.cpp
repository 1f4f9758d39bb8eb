/*
 * Builds the I/O contexts, admits clients and takes the process down in order. Start binds the
 * ports, then spawns an Accept coroutine per listener; these make no progress until Run drives the
 * contexts and blocks. An accepted socket goes from Accept to Admit, which takes a slot from the
 * limits and makes a Session tied to the lobby or the cluster node. Both listeners share one
 * strand, so the counters and throttles of the accept path need no lock. A graceful end goes from
 * Drain through EndDrain to Stop.
 */
#include "server/tafl_server.h"

#include <sys/resource.h>

#include <algorithm>
#include <thread>
#include <vector>

#include <asio/executor_work_guard.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/ip/address.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>

#include "server/session.h"
#include "server/ws_transport.h"

namespace {

// At least one context comes back even for 0 threads, since the constructor takes front() for io_.
// They are held by pointer, as an io_context cannot be moved and references to it must stay valid.
std::vector<std::unique_ptr<IoContext>> IoContexts(unsigned threads) {
    std::vector<std::unique_ptr<IoContext>> contexts;
    for (unsigned i = 0; i < std::max(1u, threads); ++i) {
        contexts.push_back(std::make_unique<IoContext>());
    }
    return contexts;
}

}  // namespace

// Members are initialized in the header's order, whatever this list says: contexts_ reads
// config.threads before config_ moves the parameter away, and log_, catalogue_ and the strands
// exist before the lobby that is given them.
TaflServer::TaflServer(ServerConfig config, LogFn log)
    : log_buffer_(std::move(log)),
      contexts_(IoContexts(config.threads)),
      io_(*contexts_.front()),
      config_(std::move(config)),
      log_([this](const std::string& line) { log_buffer_.Write(line); }),
      catalogue_(config_.assets),
      lobby_strand_(asio::make_strand(io_)),
      accept_strand_(asio::make_strand(io_)),
      lobby_(lobby_strand_, config_, catalogue_.Find(config_.map), log_, metrics_),
      acceptor_(io_),
      ws_acceptor_(io_),
      signals_(io_),
      drain_timer_(lobby_strand_) {
    if (!config_.redis.empty()) {
        std::string error;
        std::optional<RedisUrl> url = RedisUrl::Parse(config_.redis, error);
        if (!url) {
            throw std::runtime_error("--redis: " + error);
        }
        cluster_ = std::make_unique<ClusterNode>(
            lobby_strand_, config_, catalogue_.Find(config_.map), *url, log_, metrics_);
    }
}

SessionHandler& TaflServer::Handler() {
    if (cluster_) {
        return *cluster_;
    }
    return lobby_;
}

// The body runs before the members go, so handlers dropped here can still reach the lobby, the
// limits and the log. Run must have returned by then, with its threads joined.
TaflServer::~TaflServer() {
    for (auto& context : contexts_) {
        context->shutdown();
    }
}

// The ports are bound first, so that a failure throws before a coroutine is spawned, and the
// limits are set before the first accept can ask for a slot.
void TaflServer::Start() {
    port_ = Listen(acceptor_, config_.port);
    if (config_.ws_port) {
        ws_port_ = Listen(ws_acceptor_, *config_.ws_port);
    }
    if (config_.admin_port) {
        admin_ = std::make_unique<::AdminPort>(io_, metrics_, [this] { return draining_.load(); });
        admin_port_ = admin_->Start(config_.admin_address, *config_.admin_port);
        log_("admin port on " + config_.admin_address + ":" + std::to_string(admin_port_) +
             " (GET /metrics, GET /healthz)");
    }
    SetConnectionLimits();
    log_("listening on " + config_.bind + ":" + std::to_string(port_) +
         (config_.ws_port ? ", WebSocket on port " + std::to_string(ws_port_) : std::string()) +
         ", map " + catalogue_.Find(config_.map).board->name);
    asio::co_spawn(accept_strand_,
                   Accept(acceptor_,
                          [](StreamTransport::WireFn wire) {
                              return std::make_unique<TcpTransport>(std::move(wire));
                          }),
                   asio::detached);
    if (config_.ws_port) {
        asio::co_spawn(accept_strand_,
                       Accept(ws_acceptor_,
                              [](StreamTransport::WireFn wire) {
                                  return std::make_unique<WsTransport>(std::move(wire));
                              }),
                       asio::detached);
    }
    if (cluster_) {
        asio::post(lobby_strand_, [this] { cluster_->Start(); });
    }
}

// Connections are dealt round the threads; each lives on its thread's context to its end. The
// first thread, the lobby's, takes none when there are others: its matches would share it.
asio::io_context& TaflServer::NextContext() {
    if (contexts_.size() == 1) {
        return io_;
    }
    // With four contexts the counts 0, 1, 2, 3 give 1, 2, 3, 1. With one the divisor would be 0,
    // hence the return above.
    return *contexts_[1 + next_context_++ % (contexts_.size() - 1)];
}

uint16_t TaflServer::Listen(asio::ip::tcp::acceptor& acceptor, uint16_t port) {
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(config_.bind), port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
    return acceptor.local_endpoint().port();
}

void TaflServer::Run() {
    // The others have no work of their own between connections: keep them running.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keep;
    std::vector<std::thread> others;
    for (size_t i = 1; i < contexts_.size(); ++i) {
        keep.push_back(asio::make_work_guard(*contexts_[i]));
        others.emplace_back([&context = *contexts_[i]] { context.run(); });
    }
    io_.run();
    // The guards keep the other contexts running when idle, so without this the joins would wait
    // for ever if io_.run() ended by itself.
    for (auto& context : contexts_) {
        context->stop();
    }
    for (std::thread& thread : others) {
        thread.join();
    }
}

void TaflServer::Stop() {
    for (auto& context : contexts_) {
        context->stop();
    }
}

void TaflServer::StopOnSignals() {
    signals_.add(SIGINT);
    signals_.add(SIGTERM);
    WaitForSignal();
}

void TaflServer::WaitForSignal() {
    signals_.async_wait([this](const asio::error_code& ec, int signal) {
        if (ec) {
            return;
        }
        // A wait serves one signal, so it is armed again once the drain has begun. A direct call
        // to Drain sets draining_ too; the first SIGTERM after that stops at once.
        if (signal == SIGTERM && !draining_) {
            Drain();
            WaitForSignal();
        } else {
            Stop();
        }
    });
}

void TaflServer::Drain() {
    if (draining_.exchange(true)) {
        return;
    }
    log_("stopping: no new connections; matches being played may go on for " +
         std::to_string(config_.drain.count()) + " ms");
    // The acceptors are closed on the strand their coroutines run on; a pending accept then
    // completes with operation_aborted, which ends Accept.
    asio::post(accept_strand_, [this] {
        asio::error_code ignored;
        acceptor_.close(ignored);
        ws_acceptor_.close(ignored);
    });
    asio::post(lobby_strand_, [this] {
        // Armed before BeginStop, so that a callback made at once finds a wait to cancel.
        // Whichever comes first, the timer or the last match, ends the drain.
        drain_timer_.expires_after(config_.drain);
        drain_timer_.async_wait([this](const asio::error_code& ec) {
            if (!ec) {
                EndDrain("the drain period is over");
            }
        });
        lobby_.BeginStop([this] { EndDrain("every match is over"); });
    });
}

void TaflServer::EndDrain(const std::string& why) {
    // The timer may already have queued its handler when the last match ends; this flag turns the
    // second call away. A plain bool will do on one strand.
    if (std::exchange(drain_ended_, true)) {
        return;
    }
    drain_timer_.cancel();
    log_("stopping: " + why + "; closing every connection");
    lobby_.CloseAll("the server is stopping");
    if (cluster_) {
        cluster_->Stop("the server is stopping");
    }
    if (admin_) {
        admin_->Stop();
    }
    // A moment for the closes to be carried out on their strands.
    drain_timer_.expires_after(std::chrono::milliseconds(100));
    drain_timer_.async_wait([this](const asio::error_code&) { Stop(); });
}

// The connection cap leaves room below the descriptor limit for the server's own files and
// for a connection accepted only to be closed.
void TaflServer::SetConnectionLimits() {
    // Every thread past the first has a context of its own: epoll, its wake-up and its timers.
    const size_t kReserve = 32 + 3 * (contexts_.size() - 1);
    rlimit limit{};
    const size_t descriptors =
        getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
            ? size_t(limit.rlim_cur)
            : 1024;
    // With one context the reserve is 32 and a limit of 1024 leaves 992; with four it is 41,
    // leaving 983. A limit of 64 is not above twice 32, so half of it is used, and the subtraction
    // cannot wrap below zero.
    const size_t room = descriptors > 2 * kReserve ? descriptors - kReserve : descriptors / 2;
    // 0 asks for all the room there is. A figure above the room is warned about but kept.
    size_t cap = config_.max_connections;
    if (cap == 0) {
        cap = room;
    } else if (cap > room) {
        log_("warning: " + std::to_string(cap) + " connections allowed, but the descriptor limit " +
             std::to_string(descriptors) + " leaves room for " + std::to_string(room));
    }
    limits_.SetLimits(cap, config_.max_connections_per_address);
    log_("at most " + std::to_string(cap) + " connections, " +
         (config_.max_connections_per_address == 0
              ? std::string("any number")
              : std::to_string(config_.max_connections_per_address)) +
         " per address");
}

asio::awaitable<void> TaflServer::Accept(asio::ip::tcp::acceptor& acceptor,
                                         StreamTransport::Factory transport) {
    asio::steady_timer pause(io_);
    for (;;) {
        asio::error_code ec;
        // The new socket belongs to the context chosen here, not to the acceptor's. Errors come
        // back in ec, as an exception would leave the loop and end accepting.
        asio::ip::tcp::socket socket = co_await acceptor.async_accept(
            NextContext(), asio::redirect_error(asio::use_awaitable, ec));
        if (ec == asio::error::operation_aborted) {
            co_return;
        }
        if (ec == asio::error::connection_aborted) {
            continue;  // that client gave up before we got to it
        }
        if (ec) {
            // Out of descriptors, usually: the waiting connection stays in the backlog, so trying
            // again at once would spin. Rest a little and keep serving the others meanwhile.
            log_("accept failed: " + ec.message() + "; accepting again in " +
                 std::to_string(config_.accept_pause.count()) + " ms");
            pause.expires_after(config_.accept_pause);
            co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        Admit(std::move(socket), transport);
    }
}

void TaflServer::Admit(asio::ip::tcp::socket socket, const StreamTransport::Factory& transport) {
    asio::error_code ec;
    const asio::ip::tcp::endpoint remote = socket.remote_endpoint(ec);
    if (ec) {
        return;  // already gone
    }
    metrics_.connections_accepted.fetch_add(1, std::memory_order_relaxed);
    ConnectionLimits::Refusal refusal;
    std::optional<ConnectionLimits::Slot> slot =
        limits_.Admit(AddressKey(remote.address()), refusal);
    if (!slot) {
        socket.close(ec);
        metrics_.Refused(refusal.per_address ? Refusal::AddressCap : Refusal::ConnectionCap);
        size_t skipped = 0;
        // per_address picks the throttle, 0 for the total and 1 for the address, so a flood of one
        // kind does not silence the other. The metric above counts each refusal, logged or not.
        if (refusals_[refusal.per_address].Allow(LogThrottle::Clock::now(), skipped)) {
            log_("connection from " + remote.address().to_string() + " refused: " + refusal.why +
                 (skipped ? " (and " + std::to_string(skipped) + " more since the last such line)"
                          : std::string()));
        }
        return;
    }
    auto session =
        std::make_shared<Session>(std::move(socket), Handler(), config_, next_session_id_++,
                                  std::move(*slot), transport, metrics_);
    session->Start();
}

#include "server/tafl_server.h"

#include <sys/resource.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/ip/address.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>

#include "server/session.h"

TaflServer::TaflServer(ServerConfig config, LogFn log)
    : config_(std::move(config)),
      log_(std::move(log)),
      catalogue_(config_.assets),
      lobby_(io_.get_executor(), config_, catalogue_.Find(config_.map), log_),
      acceptor_(io_),
      signals_(io_) {
    if (!config_.redis.empty()) {
        std::string error;
        std::optional<RedisUrl> url = RedisUrl::Parse(config_.redis, error);
        if (!url) {
            throw std::runtime_error("--redis: " + error);
        }
        cluster_ = std::make_unique<ClusterNode>(io_.get_executor(), config_,
                                                 catalogue_.Find(config_.map), *url, log_);
    }
}

TaflServer::~TaflServer() = default;

void TaflServer::Start() {
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(config_.bind), config_.port);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(asio::socket_base::max_listen_connections);
    port_ = acceptor_.local_endpoint().port();
    SetConnectionLimits();
    log_("listening on " + config_.bind + ":" + std::to_string(port_) + ", map " +
         catalogue_.Find(config_.map).board->name);
    asio::co_spawn(io_, Accept(), asio::detached);
    if (cluster_) {
        cluster_->Start();
    }
}

SessionHandler& TaflServer::Handler() {
    if (cluster_) {
        return *cluster_;
    }
    return lobby_;
}

void TaflServer::Run() {
    io_.run();
}

void TaflServer::Stop() {
    io_.stop();
}

void TaflServer::StopOnSignals() {
    signals_.add(SIGINT);
    signals_.add(SIGTERM);
    signals_.async_wait([this](const asio::error_code& ec, int) {
        if (!ec) {
            Stop();
        }
    });
}

// The connection cap leaves room below the descriptor limit for the server's own files and
// for a connection accepted only to be closed.
void TaflServer::SetConnectionLimits() {
    constexpr size_t kReserve = 32;
    rlimit limit{};
    const size_t descriptors =
        getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
            ? size_t(limit.rlim_cur)
            : 1024;
    const size_t room = descriptors > 2 * kReserve ? descriptors - kReserve : descriptors / 2;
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

asio::awaitable<void> TaflServer::Accept() {
    asio::steady_timer pause(io_);
    for (;;) {
        asio::error_code ec;
        asio::ip::tcp::socket socket =
            co_await acceptor_.async_accept(asio::redirect_error(asio::use_awaitable, ec));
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
        Admit(std::move(socket));
    }
}

void TaflServer::Admit(asio::ip::tcp::socket socket) {
    asio::error_code ec;
    const asio::ip::tcp::endpoint remote = socket.remote_endpoint(ec);
    if (ec) {
        return;  // already gone
    }
    ConnectionLimits::Refusal refusal;
    std::optional<ConnectionLimits::Slot> slot =
        limits_.Admit(AddressKey(remote.address()), refusal);
    if (!slot) {
        socket.close(ec);
        size_t skipped = 0;
        if (refusals_[refusal.per_address].Allow(LogThrottle::Clock::now(), skipped)) {
            log_("connection from " + remote.address().to_string() + " refused: " + refusal.why +
                 (skipped ? " (and " + std::to_string(skipped) + " more since the last such line)"
                          : std::string()));
        }
        return;
    }
    auto session = std::make_shared<Session>(std::move(socket), Handler(), config_,
                                             next_session_id_++, std::move(*slot));
    session->Start();
}

#include "server/tafl_server.h"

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
      signals_(io_) {}

TaflServer::~TaflServer() = default;

void TaflServer::Start() {
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(config_.bind), config_.port);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(asio::socket_base::max_listen_connections);
    port_ = acceptor_.local_endpoint().port();
    log_("listening on " + config_.bind + ":" + std::to_string(port_) + ", map " +
         catalogue_.Find(config_.map).board->name);
    asio::co_spawn(io_, Accept(), asio::detached);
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

asio::awaitable<void> TaflServer::Accept() {
    for (;;) {
        asio::error_code ec;
        asio::ip::tcp::socket socket =
            co_await acceptor_.async_accept(asio::redirect_error(asio::use_awaitable, ec));
        if (ec == asio::error::operation_aborted) {
            co_return;
        }
        if (ec) {
            // Out of descriptors, usually: say so and keep serving the others.
            log_("accept failed: " + ec.message());
            continue;
        }
        auto session =
            std::make_shared<Session>(std::move(socket), lobby_, config_, next_session_id_++);
        session->Start();
    }
}

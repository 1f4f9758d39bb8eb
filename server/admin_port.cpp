/*
 * Serves a tiny HTTP endpoint with coroutines that all run on one strand. Start binds the socket
 * and launches Accept, which launches a Serve for each admitted connection; Serve reads one
 * request head, sends what Answer returns and closes. Since the strand runs one handler at a time,
 * the connection count needs no lock. The coroutines are detached and use this object, so it must
 * outlive them.
 */
#include "server/admin_port.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/ip/address.hpp>
#include <asio/read_until.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/streambuf.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include "server/admin_request.h"

using asio::use_awaitable;

namespace {

// Content-Length is the body's size in bytes, 3 for "ok\n", and the header announces the close
// that Serve performs.
std::string Response(const char* status, const char* type, const std::string& body) {
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

}  // namespace

// The acceptor is built from strand_, so strand_ must stay declared before it. The metrics are
// held by reference and must outlive this object.
AdminPort::AdminPort(asio::io_context& io, const ServerMetrics& metrics, StoppingFn stopping)
    : strand_(asio::make_strand(io)),
      metrics_(metrics),
      stopping_(std::move(stopping)),
      acceptor_(strand_) {}

uint16_t AdminPort::Start(const std::string& address, uint16_t port) {
    // make_address accepts only a numeric IP address and throws on a host name.
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(address), port);
    acceptor_.open(endpoint.protocol());
    // This has to be set before bind to have an effect on it.
    acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
    asio::co_spawn(strand_, Accept(), asio::detached);
    // With port 0 the system picks a free port, and this is how the caller learns which.
    return acceptor_.local_endpoint().port();
}

void AdminPort::Stop() {
    // The close is posted to the strand, so Stop can be called from another thread without
    // touching the acceptor while Accept uses it. A pending accept then ends with
    // operation_aborted, which ends the loop.
    asio::post(strand_, [this] {
        asio::error_code ignored;
        acceptor_.close(ignored);
    });
}

asio::awaitable<void> AdminPort::Accept() {
    for (;;) {
        asio::error_code ec;
        asio::ip::tcp::socket socket =
            co_await acceptor_.async_accept(strand_, asio::redirect_error(use_awaitable, ec));
        // The second test catches an accept that had already completed when the acceptor was
        // closed.
        if (ec == asio::error::operation_aborted || !acceptor_.is_open()) {
            co_return;
        }
        if (ec) {
            continue;  // the descriptors are the players' first; the admin waits its turn
        }
        if (open_ >= kMaxOpen) {
            socket.close(ec);
            continue;
        }
        // Counted before the coroutine starts, so connections still waiting to run count towards
        // the limit.
        ++open_;
        asio::co_spawn(strand_, Serve(std::move(socket)), asio::detached);
    }
}

asio::awaitable<void> AdminPort::Serve(asio::ip::tcp::socket socket) {
    asio::steady_timer deadline(strand_, kRequestWait);
    // Closing the socket makes the pending read or write finish with an error, so a slow client
    // cannot hold its place past the deadline, which covers the reply as well as the request.
    deadline.async_wait([&socket](asio::error_code ec) {
        if (!ec) {
            asio::error_code ignored;
            socket.close(ignored);
        }
    });
    asio::streambuf head(kMaxAdminHead);
    asio::error_code ec;
    const size_t n = co_await asio::async_read_until(socket, head, "\r\n\r\n",
                                                     asio::redirect_error(use_awaitable, ec));
    // Too long a head fills the buffer without its end: that is a bad request too.
    const std::string text = ec ? std::string()
                                : std::string(asio::buffers_begin(head.data()),
                                              asio::buffers_begin(head.data()) + std::ptrdiff_t(n));
    // A complete or an oversized head gets a reply; a client that hung up or ran out of time gets
    // none. The string from Answer is a temporary that lives until the co_await finishes, so the
    // buffer stays valid during the write.
    if (socket.is_open() && (!ec || ec == asio::error::not_found)) {
        co_await asio::async_write(socket, asio::buffer(Answer(text)),
                                   asio::redirect_error(use_awaitable, ec));
    }
    deadline.cancel();
    socket.close(ec);
    // Gives back the place that Accept took.
    --open_;
}

std::string AdminPort::Answer(std::string_view head) const {
    switch (ParseAdminRequest(head)) {
        case AdminRequest::Metrics:
            return Response("200 OK", "text/plain; version=0.0.4; charset=utf-8", metrics_.Text());
        case AdminRequest::Health:
            // stopping_ is asked anew for each health request, so the answer changes as soon as
            // the server begins to drain.
            return stopping_() ? Response("503 Service Unavailable", "text/plain", "stopping\n")
                               : Response("200 OK", "text/plain", "ok\n");
        case AdminRequest::Bad:
            break;
    }
    return Response("400 Bad Request", "text/plain",
                    "only GET /metrics and GET /healthz are served\n");
}

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/strand.hpp>

#include "server/server_metrics.h"

// The operators' port: "GET /metrics" (Prometheus text) and "GET /healthz" ("ok", or 503
// "stopping" once the server drains), one request per connection, then closed. A request must
// arrive whole within kRequestWait; at most kMaxOpen are served at once, more are closed.
class AdminPort {
  public:
    using StoppingFn = std::function<bool()>;

    static constexpr std::chrono::seconds kRequestWait{5};
    static constexpr size_t kMaxOpen = 16;

    AdminPort(asio::io_context& io, const ServerMetrics& metrics, StoppingFn stopping);
    // Binds and listens; returns the bound port. Throws when it cannot.
    uint16_t Start(const std::string& address, uint16_t port);
    // Accepts no more; the requests being served finish.
    void Stop();

  private:
    asio::awaitable<void> Accept();
    asio::awaitable<void> Serve(asio::ip::tcp::socket socket);
    std::string Answer(std::string_view head) const;

    asio::strand<asio::io_context::executor_type> strand_;
    const ServerMetrics& metrics_;
    StoppingFn stopping_;
    asio::ip::tcp::acceptor acceptor_;
    size_t open_ = 0;  // on strand_
};

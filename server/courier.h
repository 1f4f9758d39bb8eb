#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <asio/any_io_executor.hpp>

// Work the lobby hands to connections on other threads, gathered per thread and posted in one
// go once the lobby has run what is queued for it now. Each post to a sleeping thread costs a
// system call to wake it; under load one wake-up carries many frames. Order is kept per thread.
// Runs on the lobby's executor only.
class Courier {
  public:
    explicit Courier(asio::any_io_executor home) : home_(std::move(home)) {}

    void Hand(const asio::any_io_executor& to, std::function<void()> work);

  private:
    void Flush();

    asio::any_io_executor home_;
    std::vector<std::pair<asio::any_io_executor, std::vector<std::function<void()>>>> loads_;
    bool flush_due_ = false;
};

#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Log lines handed to a writer thread: a caller only appends to a buffer under a short lock, so
// a slow terminal or disk never holds up a relay. At most `max_pending` lines wait; more are
// counted and reported in their place. Lines keep their order.
class AsyncLog {
  public:
    using LogFn = std::function<void(const std::string&)>;

    explicit AsyncLog(LogFn sink, size_t max_pending = 10'000);
    // Writes what is still pending, then stops the writer.
    ~AsyncLog();
    AsyncLog(const AsyncLog&) = delete;
    AsyncLog& operator=(const AsyncLog&) = delete;

    void Write(std::string line);

  private:
    void Run();

    LogFn sink_;
    const size_t max_pending_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<std::string> pending_;
    size_t dropped_ = 0;
    bool stopping_ = false;
    std::thread writer_;  // last: starts once the rest is ready
};

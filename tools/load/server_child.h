#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The real tafl-server as a child process on a free loopback port. Its log is read by a thread
// of ours so that a chatty server never blocks on a full pipe; the last lines are kept.
class ServerChild {
  public:
    struct Options {
        std::vector<std::string> args;
        long open_files = 0;  // the child's descriptor limit (RLIMIT_NOFILE); 0: ours
    };

    // Starts `binary` with the options' args plus --bind 127.0.0.1 --port 0 and waits for its
    // port.
    ServerChild(const std::string& binary, const Options& options);
    ServerChild(const std::string& binary, const std::vector<std::string>& args)
        : ServerChild(binary, Options{args, 0}) {}
    ~ServerChild();  // SIGINT (stops at once), then wait

    uint16_t Port() const { return port_; }
    // SIGTERM (the graceful stop), then waits up to `timeout` for the exit: its status (128 +
    // the signal when killed by one), or -1 when still running.
    int Terminate(std::chrono::milliseconds timeout);
    pid_t Pid() const { return pid_; }
    // Peak resident memory of the child so far (VmHWM), in KiB; -1 when unreadable.
    long PeakKiB() const;
    long CurrentKiB() const;
    // Processor time the child used so far, user and system; -1 when unreadable.
    double CpuSeconds() const;

    size_t LogLines() const;
    // Lines so far (of the last kKeptLines) that hold `fragment`.
    size_t CountLines(const std::string& fragment) const;
    // Waits up to `timeout` for a line holding `fragment`.
    bool WaitForLine(const std::string& fragment, std::chrono::milliseconds timeout) const;

  private:
    static constexpr size_t kKeptLines = 20'000;
    void Drain();

    pid_t pid_ = -1;
    int out_ = -1;
    uint16_t port_ = 0;
    mutable std::mutex lock_;
    std::deque<std::string> kept_;
    size_t lines_ = 0;
    std::thread drain_;
};

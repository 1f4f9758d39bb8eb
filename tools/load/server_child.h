#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// The real tafl-server as a child process on a free loopback port. Its log is read (and
// dropped) by a thread of ours so that a chatty server never blocks on a full pipe.
class ServerChild {
  public:
    // Starts `binary` with `args` plus --bind 127.0.0.1 --port 0 and waits for its port.
    ServerChild(const std::string& binary, const std::vector<std::string>& args);
    ~ServerChild();  // SIGTERM, then wait

    uint16_t Port() const { return port_; }
    // Peak resident memory of the child so far (VmHWM), in KiB; -1 when unreadable.
    long PeakKiB() const;
    long CurrentKiB() const;
    size_t LogLines() const { return lines_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    uint16_t port_ = 0;
    size_t lines_ = 0;
    std::thread drain_;
};

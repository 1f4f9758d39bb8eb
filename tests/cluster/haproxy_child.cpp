#include "tests/cluster/haproxy_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/net/loopback_ports.h"

bool HaproxyChild::Installed() {
    return ::access(kBinary, X_OK) == 0;
}

HaproxyChild::HaproxyChild(const std::vector<uint16_t>& backends)
    : config_path_("/tmp/tafl-haproxy-" + std::to_string(::getpid()) + ".cfg"),
      port_(FreeLoopbackPort()) {
    std::ofstream config(config_path_);
    config << "defaults\n  mode tcp\n  timeout connect 1s\n  timeout client 1m\n"
              "  timeout server 1m\n  retries 2\n  option redispatch\n"
              "frontend front\n  bind 127.0.0.1:"
           << port_ << "\n  default_backend processes\nbackend processes\n";
    for (size_t i = 0; i < backends.size(); ++i) {
        config << "  server p" << i << " 127.0.0.1:" << backends[i]
               << " check inter 200ms fall 1 rise 1" << (i > 0 ? " backup" : "") << "\n";
    }
    config.close();
    pid_ = ::fork();
    if (pid_ == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::close_range(3, ~0U, 0);
        ::execl(kBinary, kBinary, "-db", "-f", config_path_.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid_ < 0) {
        throw std::runtime_error("cannot start haproxy");
    }
    for (int tries = 0; tries < 200; ++tries) {
        if (LoopbackPortOpen(port_)) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    throw std::runtime_error("haproxy did not listen on port " + std::to_string(port_));
}

HaproxyChild::~HaproxyChild() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ::unlink(config_path_.c_str());
}

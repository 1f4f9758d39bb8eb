/*
 * Runs an haproxy process for as long as the object lives: the constructor writes a config and
 * starts the child on it, with StartOnFreePort settling the port, and the destructor kills the
 * child and deletes the config.
 */
#include "tests/cluster/haproxy_child.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "tests/cluster/quiet_child.h"
#include "tests/net/loopback_ports.h"

bool HaproxyChild::Installed() {
    return ::access(kBinary, X_OK) == 0;
}

HaproxyChild::HaproxyChild(const std::vector<uint16_t>& backends)
    : config_path_("/tmp/tafl-haproxy-" + std::to_string(::getpid()) + ".cfg") {
    // Each call writes the config anew, because the port to bind is part of it.
    const auto start = [&](uint16_t port) {
        WriteConfig(backends, port);
        return StartQuietChild({kBinary, "-db", "-f", config_path_}, true);
    };
    try {
        pid_ = StartOnFreePort(port_, start, LoopbackPortOpen, "haproxy");
    } catch (...) {
        ::unlink(config_path_.c_str());  // no destructor runs for a constructor that throws
        throw;
    }
}

void HaproxyChild::WriteConfig(const std::vector<uint16_t>& backends, uint16_t port) const {
    std::ofstream config(config_path_);
    config << "defaults\n  mode tcp\n  timeout connect 1s\n  timeout client 1m\n"
              "  timeout server 1m\n  retries 2\n  option redispatch\n"
              "frontend front\n  bind 127.0.0.1:"
           << port << "\n  default_backend processes\nbackend processes\n";
    for (size_t i = 0; i < backends.size(); ++i) {
        // Backends 7001 and 7002 give p0 without and p1 with the backup mark; one failed check is
        // enough to take a server out.
        config << "  server p" << i << " 127.0.0.1:" << backends[i]
               << " check inter 200ms fall 1 rise 1" << (i > 0 ? " backup" : "") << "\n";
    }
}

HaproxyChild::~HaproxyChild() {
    KillChild(pid_);
    ::unlink(config_path_.c_str());
}

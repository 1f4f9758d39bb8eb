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
    // A port found free can be taken before haproxy binds it: haproxy then exits, and another
    // port is tried.
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
        port_ = FreeLoopbackPort();
        WriteConfig(backends);
        pid_ = StartQuietChild({kBinary, "-db", "-f", config_path_}, true);
        if (!WaitUntilReady([this] { return LoopbackPortOpen(port_); }, &pid_) && pid_ > 0) {
            KillChild(pid_);  // running, never listening: no other port will do better
            break;
        }
    }
    if (pid_ < 0) {
        ::unlink(config_path_.c_str());  // no destructor runs for a constructor that throws
        throw std::runtime_error("haproxy did not listen on port " + std::to_string(port_));
    }
}

void HaproxyChild::WriteConfig(const std::vector<uint16_t>& backends) const {
    std::ofstream config(config_path_);
    config << "defaults\n  mode tcp\n  timeout connect 1s\n  timeout client 1m\n"
              "  timeout server 1m\n  retries 2\n  option redispatch\n"
              "frontend front\n  bind 127.0.0.1:"
           << port_ << "\n  default_backend processes\nbackend processes\n";
    for (size_t i = 0; i < backends.size(); ++i) {
        config << "  server p" << i << " 127.0.0.1:" << backends[i]
               << " check inter 200ms fall 1 rise 1" << (i > 0 ? " backup" : "") << "\n";
    }
}

HaproxyChild::~HaproxyChild() {
    KillChild(pid_);
    ::unlink(config_path_.c_str());
}

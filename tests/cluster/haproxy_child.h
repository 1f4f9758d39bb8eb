#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// HAProxy in TCP mode on a free loopback port, in front of the given loopback ports: the first
// takes every connection while it is up, the others are its backups in turn.
class HaproxyChild {
  public:
    static constexpr const char* kBinary = "/usr/sbin/haproxy";
    static bool Installed();

    explicit HaproxyChild(const std::vector<uint16_t>& backends);
    ~HaproxyChild();

    uint16_t Port() const { return port_; }

  private:
    void WriteConfig(const std::vector<uint16_t>& backends, uint16_t port) const;

    std::string config_path_;
    uint16_t port_ = 0;
    pid_t pid_ = -1;
};

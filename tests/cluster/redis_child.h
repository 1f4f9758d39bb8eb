#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

// A throw-away redis-server on a free loopback port, keeping nothing on disk, so that a
// restart comes back empty.
class RedisChild {
  public:
    static constexpr const char* kBinary = "/usr/bin/redis-server";
    static bool Installed();

    // `password`: clients must AUTH with it (none when empty).
    explicit RedisChild(std::string password = "");
    ~RedisChild();  // stops it

    uint16_t Port() const { return port_; }
    std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port_) + "/0"; }
    // Stops it and starts it again on the same port, empty.
    void Restart();

  private:
    pid_t Start(uint16_t port) const;
    void Stop();

    std::string password_;
    uint16_t port_ = 0;
    pid_t pid_ = -1;
};

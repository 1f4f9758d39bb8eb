#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

// New identities per address and minute, so that one address cannot fill the identity table.
// Each address has a window of a minute from its first new identity.
class IdentityRate {
  public:
    using Clock = std::chrono::steady_clock;

    explicit IdentityRate(size_t per_minute) : per_minute_(per_minute) {}  // 0: no limit

    // Counts one new identity from `address`; false (and not counted) when it is one too many.
    bool Allow(const std::string& address, Clock::time_point now);

  private:
    struct Window {
        Clock::time_point start;
        size_t count = 0;
    };
    void Sweep(Clock::time_point now);

    size_t per_minute_;
    std::unordered_map<std::string, Window> windows_;
    Clock::time_point last_sweep_{};
};

#pragma once

#include <chrono>
#include <cstddef>

// At most one log line per interval for an event that may repeat thousands of times a second;
// the occurrences in between are counted and reported with the next line.
class LogThrottle {
  public:
    using Clock = std::chrono::steady_clock;

    LogThrottle() = default;
    explicit LogThrottle(Clock::duration interval) : interval_(interval) {}

    // True when this occurrence is to be logged; `skipped` then says how many were not since.
    bool Allow(Clock::time_point now, size_t& skipped) {
        if (logged_once_ && now - last_ < interval_) {
            ++skipped_;
            return false;
        }
        logged_once_ = true;
        last_ = now;
        skipped = skipped_;
        skipped_ = 0;
        return true;
    }

  private:
    Clock::duration interval_ = std::chrono::seconds(1);
    Clock::time_point last_{};
    bool logged_once_ = false;
    size_t skipped_ = 0;
};

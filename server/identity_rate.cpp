#include "server/identity_rate.h"

namespace {

constexpr auto kMinute = std::chrono::minutes(1);

}  // namespace

bool IdentityRate::Allow(const std::string& address, Clock::time_point now) {
    if (per_minute_ == 0) {
        return true;
    }
    Sweep(now);
    Window& window = windows_[address];
    if (window.count == 0 || now - window.start >= kMinute) {
        window = {now, 0};
    }
    if (window.count >= per_minute_) {
        return false;
    }
    ++window.count;
    return true;
}

// Windows of addresses that went quiet are dropped once a minute, so the map stays as small as
// the set of addresses active in the last minute.
void IdentityRate::Sweep(Clock::time_point now) {
    if (now - last_sweep_ < kMinute) {
        return;
    }
    last_sweep_ = now;
    std::erase_if(windows_, [&](const auto& entry) { return now - entry.second.start >= kMinute; });
}

#pragma once

#include <chrono>
#include <cstdint>

// Where the game's connection to the server stands, as the main thread sees it.
struct LinkStatus {
    using Clock = std::chrono::steady_clock;
    enum class State {
        Idle,        // not asked to connect yet
        Connecting,  // an attempt is under way
        Connected,
        Waiting,  // down; the next attempt is due at `next_attempt`
        Stopped,  // closed, or an address that can never work
    };

    State state = State::Idle;
    int failures = 0;  // attempts failed in a row; a lost connection counts as one
    Clock::time_point next_attempt{};
    uint64_t connections = 0;  // connections made so far

    bool Up() const { return state == State::Connected; }
    bool Down() const { return state == State::Waiting || state == State::Stopped; }
    // Whole seconds until the next attempt, rounded up; 0 when none is waiting.
    int SecondsToRetry(Clock::time_point now = Clock::now()) const {
        if (state != State::Waiting || next_attempt <= now)
            return 0;
        const auto left = std::chrono::ceil<std::chrono::seconds>(next_attempt - now);
        return static_cast<int>(left.count());
    }
};

// How a lost or refused connection is tried again: the n-th retry in a row waits
// first_retry * 2^(n-1), at most max_retry; an attempt that has not connected within
// connect_timeout has failed.
struct RetryPolicy {
    std::chrono::milliseconds first_retry{1000};
    std::chrono::milliseconds max_retry{30000};
    std::chrono::milliseconds connect_timeout{5000};

    std::chrono::milliseconds Delay(int failures) const {
        std::chrono::milliseconds delay = first_retry;
        for (int i = 1; i < failures && delay < max_retry; ++i)
            delay *= 2;
        return delay < max_retry ? delay : max_retry;
    }
};

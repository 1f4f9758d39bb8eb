/*
 * Turns raw 32-bit mt19937 draws into integers, floats and doubles. Each draw advances the
 * instance's state, so the order of calls shapes later results.
 */
#include "engine/core/random.h"

namespace engine {

int Random::Range(int min, int max_exclusive) {
    if (max_exclusive <= min) {
        return min;
    }
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max_exclusive) - min);
    // Rejection keeps every value equally likely.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t draw = 0;
    // With a span of 10 the limit is 4294967290, so the top six draws are thrown back.
    do {
        draw = gen_();
    } while (draw >= limit);
    return static_cast<int>(min + static_cast<int64_t>(draw % span));
}

float Random::Value() {
    return static_cast<float>(static_cast<double>(gen_()) / 4294967295.0);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

double Random::NextDouble() {
    // 53 random bits, as a double in [0, 1).
    const uint64_t high = gen_() >> 5;
    const uint64_t low = gen_() >> 6;
    // 27 high bits move up by 2^26 to make room for the 26 low ones.
    return (static_cast<double>(high) * 67108864.0 + static_cast<double>(low)) / 9007199254740992.0;
}

Random& Random::Shared() {
    static Random shared;
    return shared;
}

}  // namespace engine

#pragma once

#include <cstdint>

// The search's pseudo-random generator (xoshiro256** seeded through SplitMix64). Its own
// algorithm rather than a standard distribution, so a fixed seed gives the same games on every
// machine and compiler.
class SearchRandom {
  public:
    explicit SearchRandom(uint64_t seed) { Seed(seed); }

    void Seed(uint64_t seed) {
        for (uint64_t& word : state_) {
            seed += 0x9E3779B97F4A7C15ull;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }
    uint64_t Next() {
        const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
        const uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = Rotl(state_[3], 45);
        return result;
    }
    // Uniform in [0, bound), bound >= 1; rejection keeps it unbiased.
    int NextInt(int bound) {
        const uint64_t b = static_cast<uint64_t>(bound);
        const uint64_t limit = UINT64_MAX - UINT64_MAX % b;
        uint64_t r;
        do {
            r = Next();
        } while (r >= limit);
        return static_cast<int>(r % b);
    }
    // Uniform in [0, 1).
    double NextDouble() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

  private:
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t state_[4] = {};
};

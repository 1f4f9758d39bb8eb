#pragma once

#include <cstdint>
#include <random>

namespace engine {

// A seeded pseudo-random generator (mt19937). The same seed gives the same draws on every
// platform because the distributions are computed here, not by the standard library.
// Shared() is the engine's one generator that game code seeds and draws from.
class Random {
  public:
    explicit Random(int32_t seed = 0) { Seed(seed); }

    void Seed(int32_t seed) { gen_.seed(static_cast<uint32_t>(seed)); }
    // An integer in [min, max_exclusive); min when the range is empty.
    int Range(int min, int max_exclusive);
    // A float in [min, max]: both ends can be drawn.
    float Range(float min, float max);
    // A float in [0, 1], both ends included.
    float Value();
    // A double in [0, 1).
    double NextDouble();

    static Random& Shared();

  private:
    std::mt19937 gen_;
};

}  // namespace engine

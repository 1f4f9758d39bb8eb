#pragma once

#include <cstdint>

namespace engine {

// The frame loop's clock: game time in seconds since the engine started.
struct Clock {
    static constexpr float kFixedStep = 0.02f;
    // A frame longer than this (a stall, a debugger) counts as this long.
    static constexpr double kMaxFrame = 1.0 / 3.0;

    double time = 0;     // game time at the start of this frame
    float delta = 0;     // this frame's duration
    uint64_t frame = 0;  // frames begun so far (the first frame is 1)
    bool in_fixed_step = false;
    bool in_end_of_frame = false;
};

// Read access to the active engine's clock for game code.
class Time {
  public:
    static double Seconds();
    // The frame's duration; inside FixedUpdate, the fixed step.
    static float Delta();
    static float FixedDelta() { return Clock::kFixedStep; }
    static uint64_t FrameCount();
};

}  // namespace engine

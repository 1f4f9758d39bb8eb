/*
 * Reads the active engine's clock and screen size afresh on every call; Delta gives 0.02 while
 * in_fixed_step is set and the frame's duration otherwise.
 */
#include "engine/core/time.h"

#include "engine/core/engine.h"
#include "engine/core/screen.h"

namespace engine {

double Time::Seconds() {
    return Engine::Active().GetClock().time;
}

float Time::Delta() {
    const Clock& clock = Engine::Active().GetClock();
    return clock.in_fixed_step ? Clock::kFixedStep : clock.delta;
}

uint64_t Time::FrameCount() {
    return Engine::Active().GetClock().frame;
}

Vec2i Screen::Size() {
    return Engine::Active().ScreenSize();
}

}  // namespace engine

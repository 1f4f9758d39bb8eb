/*
 * Drives the engine frame by frame on injected time. Each input method queues its event on the
 * platform before it steps, so the event is already waiting when that frame runs.
 */
#include "engine/platform/headless/headless_driver.h"

namespace engine {

HeadlessDriver::HeadlessDriver(Vec2i screen, double frame_time, std::string assets_dir)
    : platform_(screen),
      engine_(std::make_unique<Engine>(platform_, std::move(assets_dir))),
      frame_time_(frame_time) {}

void HeadlessDriver::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        platform_.Advance(frame_time_);
        engine_->Frame();
    }
}

void HeadlessDriver::RunFor(double seconds) {
    // Summed frame times carry rounding errors and may end a hair below the target; the tolerance
    // keeps that from costing an extra frame.
    const double end = engine_->GetClock().time + seconds - 1e-9;
    while (engine_->GetClock().time < end) {
        Step();
    }
}

void HeadlessDriver::Tap(Vec2 screen_px) {
    Press(screen_px);
    Release(screen_px);
}

void HeadlessDriver::Press(Vec2 screen_px) {
    platform_.PointerDown(screen_px);
    Step();
}

void HeadlessDriver::Release(Vec2 screen_px) {
    platform_.PointerUp(screen_px);
    Step();
}

void HeadlessDriver::Type(const std::string& text) {
    platform_.Type(text);
    Step();
}

void HeadlessDriver::Key(int32_t key) {
    platform_.Key(key);
    Step();
}

void HeadlessDriver::CtrlKey(int32_t key) {
    platform_.Key(key, true);
    Step();
}

}  // namespace engine

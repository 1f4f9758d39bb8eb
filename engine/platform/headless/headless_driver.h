#pragma once

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/headless/headless_platform.h"

namespace engine {

// Runs an engine on the headless platform with a fixed frame time, for tests and demos:
//   HeadlessDriver driver({1080, 1920});
//   auto& obj = driver.GetScene().CreateObject("Player");
//   driver.Step();            // one frame of `frame_time` seconds
//   driver.Tap({540, 960});   // press this frame, release the next (two frames)
class HeadlessDriver {
  public:
    explicit HeadlessDriver(Vec2i screen = {1080, 1920}, double frame_time = 1.0 / 60.0,
                            std::string assets_dir = {});

    Engine& GetEngine() { return *engine_; }
    Scene& GetScene() { return engine_->GetScene(); }
    HeadlessPlatform& GetPlatform() { return platform_; }
    double FrameTime() const { return frame_time_; }
    void SetFrameTime(double seconds) { frame_time_ = seconds; }

    // Advances the clock by the frame time and runs one frame, `frames` times.
    void Step(int frames = 1);
    // Frames until at least `seconds` of game time have passed.
    void RunFor(double seconds);
    // Pointer pressed at `screen_px` in the next frame and released in the one after.
    void Tap(Vec2 screen_px);
    void Press(Vec2 screen_px);          // down, then one frame
    void Release(Vec2 screen_px);        // up, then one frame
    void Type(const std::string& text);  // text, then one frame
    void Key(int32_t key);               // key, then one frame
    // The key with Ctrl held, then one frame.
    void CtrlKey(int32_t key);

  private:
    HeadlessPlatform platform_;
    std::unique_ptr<Engine> engine_;
    double frame_time_;
};

}  // namespace engine

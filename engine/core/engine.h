#pragma once

#include <memory>
#include <string>

#include "engine/core/draw_sorter.h"
#include "engine/core/input.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/core/tasks.h"
#include "engine/core/time.h"
#include "engine/gfx/draw_list.h"
#include "engine/platform/platform.h"

namespace engine {

class Camera;
class Texture;

// The running game: one platform, one scene and the services around it, driven one frame at a
// time by Frame(). While an Engine lives it is the active one that the static facades (Time,
// Input, Screen, Physics2D, Camera::Main) read; creating a second replaces the first as active.
class Engine {
  public:
    explicit Engine(Platform& platform, std::string assets_dir = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Active();
    static bool HasActive();

    Platform& GetPlatform() { return platform_; }
    Scene& GetScene() { return *scene_; }
    InputState& GetInput() { return input_; }
    const Clock& GetClock() const { return clock_; }
    Resources& GetResources() { return resources_; }
    TaskQueue& Tasks() { return tasks_; }
    Vec2i ScreenSize() const { return platform_.ScreenSize(); }

    // Opens the stored settings in `data_dir` (see ResolveDataDir).
    void OpenSettings(const std::string& data_dir);
    // Null until OpenSettings.
    Settings* GetSettings() { return settings_.get(); }

    // One frame, always in this order:
    //   input (the UI takes its presses first) and finished background tasks,
    //   Start of new components, fixed steps, Update, routines, LateUpdate,
    //   draw, end-of-frame routines, end-of-frame destroys.
    void Frame();
    // Frames until Quit() or a quit event, one per the platform's FrameInterval at most.
    void Run();
    bool Running() const { return running_; }
    // OnApplicationQuit on every component, then Run() returns. Idempotent.
    void Quit();

    int FixedStepsLastFrame() const { return fixed_steps_last_frame_; }
    const DrawList& LastDrawList() const { return last_draw_; }
    // What `camera` (default: the main camera) sees, as a draw list, with or without overlays.
    DrawList BuildDrawList(const Camera* camera = nullptr, bool with_overlay = true) const;
    // The scene seen by `camera` drawn into a new texture of `size`; null on headless.
    std::shared_ptr<Texture> RenderToTexture(const Camera* camera, Vec2i size);
    std::shared_ptr<Texture> CaptureScreen() { return platform_.CaptureScreen(); }

  private:
    // Fills `list`, whose world and overlay are empty, keeping its vectors' capacity.
    void FillDrawList(DrawList& list, const Camera* camera, bool with_overlay) const;
    void AdvanceClock();
    void ReadInput();
    void RunFixedSteps();
    void Draw();
    void FinishFrame();

    Platform& platform_;
    Clock clock_;
    double last_now_ = 0;
    double accumulator_ = 0;
    int fixed_steps_last_frame_ = 0;
    bool running_ = true;
    bool quit_sent_ = false;
    InputState input_;
    Resources resources_;
    TaskQueue tasks_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Scene> scene_;  // last: destroyed first, while the services still exist
    DrawList last_draw_;
    DrawList next_draw_;
    mutable DrawSorter sorter_;
    Engine* previous_active_ = nullptr;
};

}  // namespace engine

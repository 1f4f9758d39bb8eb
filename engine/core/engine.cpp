/*
 * Drives the game over a single clock: a frame moves the clock, feeds platform events to the input
 * state and the overlays, steps the scene, then builds and presents a draw list. Run repeats this
 * at the platform's pace until running_ is cleared. The screen and camera textures are both filled
 * by FillDrawList, so they share one way of ordering the world. A file-wide pointer names the
 * active engine, and an engine remembers the one it replaced.
 */
#include "engine/core/engine.h"

#include <algorithm>

#include "engine/core/camera.h"
#include "engine/core/log.h"
#include "engine/core/overlay_layer.h"

namespace engine {

namespace {
Engine* active_engine = nullptr;
// Slack for sums of float frame times against the fixed step.
constexpr double kStepSlack = 1e-6;
}  // namespace

Engine::Engine(Platform& platform, std::string assets_dir)
    : platform_(platform),
      resources_(std::move(assets_dir)),
      scene_(std::make_unique<Scene>(clock_)),
      previous_active_(active_engine) {
    // The scene is already built here, so during its construction the active engine was still the
    // previous one.
    active_engine = this;
    // Without this the first delta would be measured from 0.
    last_now_ = platform_.Now();
}

Engine::~Engine() {
    // The active pointer is restored last, so that scene teardown can still reach this engine
    // through Active().
    tasks_.Shutdown();
    scene_.reset();
    if (active_engine == this) {
        active_engine = previous_active_;
    }
}

Engine& Engine::Active() {
    // Stops the program instead of returning, so callers can use the reference without a check.
    if (active_engine == nullptr) {
        Log::Write("No engine is running: create an engine::Engine before using the scene");
        std::abort();
    }
    return *active_engine;
}

bool Engine::HasActive() {
    return active_engine != nullptr;
}

void Engine::OpenSettings(const std::string& data_dir) {
    settings_ = std::make_unique<Settings>(data_dir + "/settings.json");
}

void Engine::Frame() {
    AdvanceClock();
    ReadInput();
    tasks_.DeliverCompleted();
    scene_->StartPending();
    RunFixedSteps();
    scene_->Update();
    scene_->Routines().ResumeTimed();
    scene_->LateUpdate();
    Draw();
    FinishFrame();
}

void Engine::Run() {
    double next = platform_.Now();
    while (running_) {
        Frame();
        const double interval = platform_.FrameInterval();
        if (interval <= 0 || !running_) {
            continue;
        }
        // Sleep until the next frame is due, instead of drawing frames no one sees. A frame
        // that ran late starts the count again rather than being caught up in a burst.
        next += interval;
        const double now = platform_.Now();
        // With interval 0.02 and next at 1.00: at now 1.01 the lag is under one interval, so the
        // schedule stands and the following frame is due at 1.02; at now 1.05 it restarts from
        // 1.05.
        if (next < now - interval) {
            next = now;
        } else if (next > now) {
            platform_.SleepUntil(next);
        }
    }
}

void Engine::Quit() {
    // Run looks at this between frames, so a frame in progress still completes.
    running_ = false;
    if (!quit_sent_) {
        // Set before the callbacks, so a Quit() made from one of them does not send them again.
        quit_sent_ = true;
        scene_->ApplicationQuit();
    }
}

void Engine::AdvanceClock() {
    const double now = platform_.Now();
    // A clock that steps back counts as 0 and a long stall as kMaxFrame, which also bounds the
    // fixed steps a frame can add.
    const double delta = std::clamp(now - last_now_, 0.0, Clock::kMaxFrame);
    last_now_ = now;
    ++clock_.frame;
    clock_.delta = static_cast<float>(delta);
    clock_.time += delta;
}

void Engine::ReadInput() {
    input_.BeginFrame();
    std::vector<InputEvent> events;
    platform_.PollEvents(events);
    for (const InputEvent& event : events) {
        input_.Apply(event);
    }
    // Top layer first: a press a control takes is consumed for the layers below and the world.
    std::vector<OverlayLayer*> layers = scene_->Overlays().Items();
    std::stable_sort(layers.begin(), layers.end(), [](OverlayLayer* a, OverlayLayer* b) {
        return a->OverlayOrder() > b->OverlayOrder();
    });
    const Vec2i screen = platform_.ScreenSize();
    for (OverlayLayer* layer : layers) {
        layer->HandleInput(input_, screen);
    }
    platform_.WantTextInput(input_.TextWanted());
    if (input_.QuitRequested()) {
        Quit();
    }
}

void Engine::RunFixedSteps() {
    accumulator_ += clock_.delta;
    fixed_steps_last_frame_ = 0;
    clock_.in_fixed_step = true;
    // With a step of 0.02, a delta of 0.05 runs two steps and leaves 0.01 for the next frame. A
    // sum of 0.0199995 also counts as a step; the accumulator then drops just below zero, so no
    // time is gained.
    while (accumulator_ + kStepSlack >= Clock::kFixedStep) {
        accumulator_ -= Clock::kFixedStep;
        ++fixed_steps_last_frame_;
        scene_->FixedUpdate();
    }
    clock_.in_fixed_step = false;
}

DrawList Engine::BuildDrawList(const Camera* camera, bool with_overlay) const {
    DrawList list;
    FillDrawList(list, camera, with_overlay);
    return list;
}

void Engine::FillDrawList(DrawList& list, const Camera* camera, bool with_overlay) const {
    if (camera == nullptr) {
        camera = Camera::Main();
    }
    // With no camera given or enabled, the list keeps the view and clear colour it came with.
    if (camera != nullptr) {
        list.view = camera->GetView();
        list.clear = camera->background;
    }
    sorter_.Collect(*scene_, list.world);
    if (with_overlay) {
        std::vector<OverlayLayer*> layers = scene_->Overlays().Items();
        // Lower orders are appended first, and equal orders keep their place in the scene's list.
        std::stable_sort(layers.begin(), layers.end(), [](OverlayLayer* a, OverlayLayer* b) {
            return a->OverlayOrder() < b->OverlayOrder();
        });
        const Vec2i screen = platform_.ScreenSize();
        for (OverlayLayer* layer : layers) {
            layer->DrawOverlay(list.overlay, screen);
        }
    }
}

std::shared_ptr<Texture> Engine::RenderToTexture(const Camera* camera, Vec2i size) {
    return platform_.RenderToTexture(BuildDrawList(camera, false), size);
}

void Engine::Draw() {
    // Built beside the last frame's list, which stays readable meanwhile, into the vectors of
    // the one before it.
    next_draw_.clear = DrawList{}.clear;
    // FillDrawList leaves view and clear alone when there is no camera, so without these resets
    // the values of an older frame would come back.
    next_draw_.view = DrawList{}.view;
    FillDrawList(next_draw_, nullptr, true);
    std::swap(last_draw_, next_draw_);
    // FillDrawList appends, so the list swapped out must be empty before the next frame; clear()
    // keeps its capacity.
    next_draw_.world.clear();
    next_draw_.overlay.clear();
    platform_.Present(last_draw_);
}

void Engine::FinishFrame() {
    clock_.in_end_of_frame = true;
    scene_->Routines().ResumeEndOfFrame();
    clock_.in_end_of_frame = false;
    scene_->EndFrame();
}

}  // namespace engine

#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/gfx/texture.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "tests/presentation/board_test_scene.h"

// A board scene with a match controller on a portrait offscreen platform, for tests that
// look at the rendered frame.
class OffscreenBoardTest : public testing::Test {
  protected:
    static constexpr engine::Vec2i kPortrait{1080, 1920};

    void SetUp() override {
        std::string error;
        platform_ = engine::CreateSdlOffscreenPlatform(kPortrait, &error);
        ASSERT_TRUE(platform_) << error;
        engine_ = std::make_unique<engine::Engine>(*platform_, TAFL_SOURCE_DIR "/assets");
        scene_ = std::make_unique<BoardTestScene>(*engine_, true);
    }
    void TearDown() override {
        scene_.reset();
        engine_.reset();
        platform_.reset();
    }

    // Frames for `seconds` of real time: the offscreen clock is the wall clock.
    void RunFor(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            engine_->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        engine_->Frame();
    }

    // A pixel of a frame under a world point.
    engine::Color At(const engine::Texture& shot, engine::Vec2 world) const {
        const engine::Vec2 p = scene_->camera.main_cam->WorldToScreen({world.x, world.y, 0});
        return shot.GetPixel(static_cast<int>(p.x), shot.Height() - 1 - static_cast<int>(p.y));
    }

    std::unique_ptr<engine::Platform> platform_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<BoardTestScene> scene_;
};

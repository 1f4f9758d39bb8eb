/*
 * Builds the game scene on a headless driver and steps it once, so a test can start a match and
 * play it by tapping squares. A square's screen position is worked out from the camera at the
 * moment of the tap, so the camera is left to settle before each one. Settings live in a folder
 * the caller supplies or the harness makes.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/log.h"
#include "engine/platform/headless/headless_driver.h"
#include "match/game_manager.h"
#include "presentation/camera_controller.h"
#include "rules/components/board_manager.h"
#include "scene/game_scene.h"
#include "tests/support/diagram_board.h"
#include "tests/support/scratch_dir.h"

// The whole game scene on the headless backend, driven like a player: taps at the screen
// positions of squares.
class MatchHarness {
  public:
    explicit MatchHarness(GameSceneOptions options = {}, bool played_before = true,
                          engine::Vec2i screen = {1080, 1920})
        : driver_(screen, 1.0 / 60.0, std::string(TAFL_SOURCE_DIR) + "/assets") {
        // With a caller's folder dir_ stays empty, which tells the destructor to leave that folder
        // in place for a later harness to open.
        if (options.data_folder.empty()) {
            dir_ = tafl_test::ScratchDir("tafl_match");
            // Settings left by a run that never reached the destructor would otherwise be read
            // here.
            std::filesystem::remove_all(dir_);
            std::filesystem::create_directories(dir_);
            options.data_folder = dir_.string();
        }
        driver_.GetEngine().OpenSettings(options.data_folder);
        if (played_before)
            driver_.GetEngine().GetSettings()->SetString("played_before", "true");
        BuildGameScene(driver_.GetEngine(), options);
        driver_.Step();
    }
    ~MatchHarness() {
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }

    engine::HeadlessDriver& Driver() { return driver_; }
    GameManager& Gm() { return *GameManager::instance; }
    BoardManager& Bm() { return *BoardManager::instance; }
    double Now() { return driver_.GetEngine().GetClock().time; }

    void Start(GameManager::GameMode mode, Tafl::BoardPtr board, int team = 0,
               float difficulty = 1.0f) {
        Gm().mode = mode;
        Gm().ToGame(std::move(board), difficulty, team);
        driver_.Step();
        SettleCamera();
    }
    // Frames until the camera stands still, so a square stays where a tap is aimed.
    void SettleCamera() {
        // At 1/60 s a frame, 600 frames end the wait after about ten seconds if the camera never
        // settles.
        for (int i = 0;
             i < 600 && CameraController::instance && CameraController::instance->has_target; ++i) {
            driver_.Step();
        }
    }
    void TapSquare(int x, int y) {
        SettleCamera();
        engine::Camera* camera = engine::Camera::Main();
        // Half a square is added to aim at the centre: square (1, 3) is tapped at world (1.5,
        // 3.5).
        const engine::Vec2 screen = camera->WorldToScreen({x + 0.5f, y + 0.5f, 0});
        driver_.Tap(screen);
    }
    void Play(int fx, int fy, int tx, int ty) {
        TapSquare(fx, fy);
        TapSquare(tx, ty);
    }
    void RunFor(double seconds) { driver_.RunFor(seconds); }

  private:
    engine::HeadlessDriver driver_;
    std::filesystem::path dir_;
};

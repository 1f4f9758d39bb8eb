// One frame of an 11 x 11 match on the offscreen software renderer at a phone's 1080 x 1920:
// the board scene as the game builds it, a piece picked up with its paths shown; and the whole
// game screen of a two-player match (board, controls, status, ambience), as the browser's
// `?play=Copenhagen` draws it whole every frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "boards/components/maps.h"
#include "boards/serialize.h"
#include "engine/core/engine.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "match/game_manager.h"
#include "presentation/camera_controller.h"
#include "presentation/creator.h"
#include "presentation/visuals_manager.h"
#include "rules/components/board_manager.h"
#include "scene/board_scene.h"
#include "scene/game_scene.h"

namespace {

Tafl::BoardPtr LoadMap(const std::string& file) {
    std::ifstream in(std::string(TAFL_SOURCE_DIR) + "/assets/maps/" + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return Serialize::JsonToBoard(text.str());
}

void BM_BoardFrame11x11(benchmark::State& state) {
    std::string error;
    auto platform = engine::CreateSdlOffscreenPlatform({1080, 1920}, &error);
    if (!platform) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Engine engine(*platform, TAFL_SOURCE_DIR "/assets");
    auto& bm = engine.GetScene().CreateObject("BoardManager").AddComponent<BoardManager>();
    BuildBoardScene(engine);
    engine.Frame();
    bm.board = LoadMap("copenhagen.json");
    Creator::instance->SpawnBoard();
    VisualsManager::instance->SetupPools();
    CameraController::instance->Activate();
    VisualsManager::instance->RunAnimation(3, 0, "Pickup");
    VisualsManager::instance->HighlightPaths(3, 0);
    engine.Frame();
    for (auto _ : state) {
        engine.Frame();
    }
}
BENCHMARK(BM_BoardFrame11x11)->Unit(benchmark::kMillisecond);

void BM_GameFrame11x11(benchmark::State& state) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / "tafl_game_frame_bench";
    std::filesystem::create_directories(data);
    std::string error;
    auto platform = engine::CreateSdlOffscreenPlatform({1080, 1920}, &error);
    if (!platform) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Engine engine(*platform, TAFL_SOURCE_DIR "/assets");
    engine.OpenSettings(data.string());
    engine.GetSettings()->SetString("played_before", "true");
    BuildGameScene(engine, GameSceneOptions{false, data.string(), false});
    engine.Frame();
    GameManager& gm = *GameManager::instance;
    gm.mode = GameManager::GameMode::Local;
    gm.save_matches = false;
    gm.ToGame(Maps::instance->GetMap("Copenhagen"), 0, 0);
    // The offscreen clock is the wall clock: the screen's fades settle first.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < settled) {
        engine.Frame();
    }
    for (auto _ : state) {
        engine.Frame();
    }
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
}
BENCHMARK(BM_GameFrame11x11)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Start-up of the game to its first menu frame on the headless platform: the whole game scene
// (board model, match controller, presentation, screens, the art drawn in code, the catalogue
// of every built-in map with its preview), then one frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/headless/headless_driver.h"
#include "scene/game_scene.h"

namespace {

// The art is drawn once per process and kept, so only the first start-up of a process is a cold
// one: the cold benchmark runs once (scripts/bench starts the program several times), the warm
// one after it.
void StartupToFirstMenuFrame(benchmark::State& state) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / "tafl_startup_bench";
    std::filesystem::create_directories(data);
    for (auto _ : state) {
        auto driver = std::make_unique<engine::HeadlessDriver>(
            engine::Vec2i{1080, 1920}, 1.0 / 60.0, TAFL_SOURCE_DIR "/assets");
        engine::Engine& engine = driver->GetEngine();
        engine.OpenSettings(data.string());
        engine.GetSettings()->SetString("played_before", "true");
        BuildGameScene(engine, GameSceneOptions{false, data.string(), false});
        driver->Step();
        state.PauseTiming();  // tearing the scene down is not start-up
        driver.reset();
        state.ResumeTiming();
    }
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
}
void BM_StartupCold(benchmark::State& state) {
    StartupToFirstMenuFrame(state);
}
void BM_StartupWarm(benchmark::State& state) {
    StartupToFirstMenuFrame(state);
}
BENCHMARK(BM_StartupCold)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StartupWarm)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();

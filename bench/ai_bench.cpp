// The computer opponent's search on the built-in openings: time per GetMove and nodes per
// second (moves made on the copy, the root moves included).
#include <benchmark/benchmark.h>

#include <string>

#include "ai/ai.h"
#include "boards/serialize.h"

namespace {

void GetMoveOnOpening(benchmark::State& state, const std::string& map) {
    BoardRules rules;
    rules.board = Serialize::LoadBoard(std::string(TAFL_SOURCE_DIR) + "/assets/maps/" + map, false);
    AI ai(1.0f, rules.Width(), rules.Height(), rules);
    ai.Seed(1);
    Tafl::Tiles tiles = AI::CopyTiles(rules.GetTiles());
    int64_t nodes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ai.GetMove(tiles, 0));
        nodes += ai.moves_evaled;
    }
    state.counters["nodes_per_second"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["nodes_per_search"] =
        benchmark::Counter(static_cast<double>(nodes) / static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK_CAPTURE(GetMoveOnOpening, brandubh_7x7, std::string("brandubh.json"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GetMoveOnOpening, tablut_9x9, std::string("tablut.json"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GetMoveOnOpening, copenhagen_11x11, std::string("copenhagen.json"))
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

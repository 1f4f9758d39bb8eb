// The rules' position: perft of the 11 x 11 opening (Copenhagen) at depths 3 and 4, and the
// count of one side's moves that its last ply takes. Generation and make/undo are in ai_bench.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "boards/serialize.h"
#include "rules/perft.h"
#include "rules/position.h"

namespace {

using namespace Tafl;

Position Load(const std::string& relative) {
    const BoardPtr board =
        Serialize::LoadBoard(std::string(TAFL_SOURCE_DIR) + "/" + relative, false);
    return Position(*board, ShieldWallOrder::AfterCustodial);
}

void BM_Perft(benchmark::State& state) {
    Position position = Load("assets/maps/copenhagen.json");
    const int depth = int(state.range(0));
    const uint64_t expected = depth == 4 ? 50456804 : 806344;
    Perft perft(position, depth);
    uint64_t leaves = 0;
    for (auto _ : state) {
        leaves = perft.Count();
        benchmark::DoNotOptimize(leaves);
    }
    if (leaves != expected)
        state.SkipWithError("perft gave another count");
    state.counters["leaves_per_second"] = benchmark::Counter(
        double(leaves) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CountMoves(benchmark::State& state) {
    const Position position = Load("bench/positions/copenhagen_24.json");
    for (auto _ : state)
        benchmark::DoNotOptimize(position.CountMoves(kAttackers));
}

}  // namespace

BENCHMARK(BM_Perft)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountMoves);
BENCHMARK_MAIN();

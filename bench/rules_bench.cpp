// The rules' position: perft of the 11 x 11 opening (Copenhagen) at depths 3 and 4, the
// position's move generation, counting and make/undo on one middle-game position.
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

void BM_GenerateMoves(benchmark::State& state) {
    const Position position = Load("bench/positions/copenhagen_24.json");
    std::vector<PackedMove> moves;
    moves.reserve(position.MoveCapacity());
    for (auto _ : state) {
        moves.clear();
        position.GenerateMoves(kAttackers, moves);
        benchmark::DoNotOptimize(moves.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(moves.size()));
}

void BM_CountMoves(benchmark::State& state) {
    const Position position = Load("bench/positions/copenhagen_24.json");
    for (auto _ : state)
        benchmark::DoNotOptimize(position.CountMoves(kAttackers));
}

// Every move of one side made and undone, captures and the shield wall included.
void BM_MakeUndoAllMoves(benchmark::State& state) {
    Position position = Load("bench/positions/copenhagen_24.json");
    std::vector<PackedMove> moves;
    position.GenerateMoves(kAttackers, moves);
    Position::Captures captures;
    captures.Reserve(32);
    for (auto _ : state) {
        for (const PackedMove m : moves) {
            position.MakeMove(MoveFrom(m), MoveTo(m), captures);
            position.UndoMove(MoveFrom(m), MoveTo(m), captures);
        }
        benchmark::DoNotOptimize(position.Key());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(moves.size()));
}

}  // namespace

BENCHMARK(BM_Perft)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateMoves);
BENCHMARK(BM_CountMoves);
BENCHMARK(BM_MakeUndoAllMoves);
BENCHMARK_MAIN();

// The computer opponent: its building blocks on the search's position (move generation,
// make/undo with captures and the shield wall seen before the victims leave, the rating, the
// fort test) and GetMove at difficulty 1.0 on every built-in
// opening and on the middle-game positions of bench/positions. GetMove reports nodes
// (moves_evaled) per second and the heap allocations per node of a warm search, counted by the
// replaced operator new of allocation_counter.cpp.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/search_rating.h"
#include "bench/allocation_counter.h"
#include "boards/serialize.h"

namespace {

using namespace Tafl;

std::string SourcePath(const std::string& relative) {
    return std::string(TAFL_SOURCE_DIR) + "/" + relative;
}

std::vector<std::string> BuiltInMaps() {
    std::ifstream list(SourcePath("assets/maps/list.txt"));
    std::vector<std::string> files;
    for (std::string line; std::getline(list, line);) {
        if (!line.empty())
            files.push_back("assets/maps/" + line);
    }
    return files;
}

// A board, its rules, a search copy of its tiles and the search's position of them.
struct Loaded {
    BoardRules rules;
    Tiles tiles;
    Tafl::Position position;
    explicit Loaded(const std::string& file) {
        rules.board = Serialize::LoadBoard(SourcePath(file), false);
        tiles = AI::CopyTiles(rules.GetTiles());
        position.Build(tiles, rules.Width(), rules.Height(), rules.board->rules,
                       ShieldWallOrder::BeforeRemoval);
    }
    AI MakeAI() const { return AI(1.0f, rules.Width(), rules.Height(), rules); }
};

void BM_AllMoves(benchmark::State& state, const std::string& file) {
    Loaded p(file);
    std::vector<PackedMove> list;
    list.reserve(p.position.MoveCapacity());
    size_t moves = 0;
    for (auto _ : state) {
        list.clear();
        p.position.GenerateMoves(0, list);
        moves += list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["moves_per_second"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}

// Every move of one side made and undone, captures (and the shield wall where the board has
// it) included.
void BM_MakeUndoAllMoves(benchmark::State& state, const std::string& file) {
    Loaded p(file);
    std::vector<PackedMove> moves;
    p.position.GenerateMoves(0, moves);
    Tafl::Position::Captures captures;
    for (auto _ : state) {
        for (const PackedMove m : moves) {
            p.position.MakeMove(MoveFrom(m), MoveTo(m), captures);
            p.position.UndoMove(MoveFrom(m), MoveTo(m), captures);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(moves.size()));
}

// One move that takes a defender by custodial capture and three more by the shield wall.
void BM_MakeUndoShieldWall(benchmark::State& state) {
    Loaded p("bench/positions/shield_wall_11x11.json");
    const int from = p.position.Cell(9, 0);
    const int to = p.position.Cell(6, 0);
    Tafl::Position::Captures captures;
    size_t taken = 0;
    for (auto _ : state) {
        p.position.MakeMove(from, to, captures);
        taken += captures.cells.size();
        p.position.UndoMove(from, to, captures);
    }
    if (taken != 4 * size_t(state.iterations()))
        state.SkipWithError("the shield-wall move should take four pieces");
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_EvalBoard(benchmark::State& state, const std::string& file) {
    Loaded p(file);
    SearchRating rating;
    rating.Prepare(p.position, SearchRating::Values{});
    for (auto _ : state)
        benchmark::DoNotOptimize(rating.Eval(p.position));
}

void BM_CheckDefendersFort(benchmark::State& state, const std::string& file, int x, int y,
                           bool expected) {
    Loaded p(file);
    const int cell = p.position.Cell(x, y);
    for (auto _ : state) {
        const bool fort = p.position.CheckDefendersFort(cell);
        if (fort != expected) {
            state.SkipWithError("unexpected fort answer");
            break;
        }
        benchmark::DoNotOptimize(fort);
    }
}

// The computer's move at difficulty 1.0, the same seed every time, attackers to move.
void BM_GetMove(benchmark::State& state, const std::string& file) {
    Loaded p(file);
    AI ai = p.MakeAI();
    ai.Seed(1);
    ai.GetMove(p.tiles, 0);  // warm: buffers sized by the first search
    int64_t nodes = 0;
    const uint64_t allocations_before = AllocationCount();
    for (auto _ : state) {
        ai.Seed(1);
        benchmark::DoNotOptimize(ai.GetMove(p.tiles, 0));
        nodes += ai.moves_evaled;
    }
    const double allocations = static_cast<double>(AllocationCount() - allocations_before);
    state.counters["nodes_per_second"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["nodes_per_search"] =
        benchmark::Counter(static_cast<double>(nodes) / static_cast<double>(state.iterations()));
    state.counters["allocs_per_node"] =
        benchmark::Counter(allocations / static_cast<double>(nodes));
    state.counters["allocs_per_search"] =
        benchmark::Counter(allocations / static_cast<double>(state.iterations()));
}

const char* const kMiddleGames[] = {
    "bench/positions/brandubh_8.json",    "bench/positions/brandubh_14.json",
    "bench/positions/ard_ri_12.json",     "bench/positions/tablut_10.json",
    "bench/positions/tablut_18.json",     "bench/positions/tablut_26.json",
    "bench/positions/copenhagen_12.json", "bench/positions/copenhagen_24.json",
    "bench/positions/fetlar_18.json",
};

std::string ShortName(const std::string& file) {
    const size_t slash = file.rfind('/');
    const size_t dot = file.rfind('.');
    return file.substr(slash + 1, dot - slash - 1);
}

void RegisterAll() {
    const std::string opening = "assets/maps/copenhagen.json";
    const std::string middle = "bench/positions/copenhagen_24.json";
    benchmark::RegisterBenchmark("AllMoves/copenhagen", BM_AllMoves, opening);
    benchmark::RegisterBenchmark("AllMoves/copenhagen_24", BM_AllMoves, middle);
    benchmark::RegisterBenchmark("MakeUndoAllMoves/copenhagen_24", BM_MakeUndoAllMoves, middle);
    benchmark::RegisterBenchmark("MakeUndoAllMoves/shield_wall_11x11", BM_MakeUndoAllMoves,
                                 std::string("bench/positions/shield_wall_11x11.json"));
    benchmark::RegisterBenchmark("MakeUndoShieldWall/four_captures", BM_MakeUndoShieldWall);
    benchmark::RegisterBenchmark("EvalBoard/copenhagen", BM_EvalBoard, opening);
    benchmark::RegisterBenchmark("EvalBoard/fort_11x11", BM_EvalBoard,
                                 std::string("bench/positions/fort_11x11.json"));
    benchmark::RegisterBenchmark("CheckDefendersFort/fort", BM_CheckDefendersFort,
                                 std::string("bench/positions/fort_11x11.json"), 5, 0, true);
    benchmark::RegisterBenchmark("CheckDefendersFort/open_edge", BM_CheckDefendersFort,
                                 std::string("bench/positions/brandubh_14.json"), 6, 2, false);
    for (const std::string& file : BuiltInMaps()) {
        benchmark::RegisterBenchmark(("GetMove/" + ShortName(file)).c_str(), BM_GetMove, file)
            ->Unit(benchmark::kMillisecond);
    }
    for (const char* file : kMiddleGames) {
        benchmark::RegisterBenchmark(("GetMove/" + ShortName(file)).c_str(), BM_GetMove,
                                     std::string(file))
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

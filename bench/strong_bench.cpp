// The strong engine: a fixed-depth search from the start of the built-in maps (depth 6 on the
// 11 x 11 boards is the figure to watch), its nodes per second and the heap allocations of a
// warm search, counted by the replaced operator new of allocation_counter.cpp: a search allocates
// only its principal variation once per depth, never per node. And how long a 300 ms search takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "ai/strong/search.h"
#include "bench/allocation_counter.h"
#include "boards/serialize.h"

namespace {

// `relative` to the source tree.
Tafl::BoardPtr Load(const std::string& relative) {
    return Serialize::LoadBoard(std::string(TAFL_SOURCE_DIR) + "/" + relative, false);
}

Tafl::BoardPtr Map(const std::string& file) {
    return Load("assets/maps/" + file);
}

void BM_StrongDepth(benchmark::State& state, const std::string& file, int depth) {
    const Tafl::BoardPtr board = Map(file);
    Strong::Engine engine(16);
    Strong::Limits limits;
    limits.depth = depth;
    engine.Think(*board, 0, {}, limits);  // warm: the buffers are sized
    uint64_t nodes = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine.ClearTable();
        state.ResumeTiming();
        const uint64_t before = AllocationCount();
        const Strong::Result r = engine.Think(*board, 0, {}, limits);
        allocations += AllocationCount() - before;
        nodes += r.nodes;
        benchmark::DoNotOptimize(r.best);
    }
    const double searches = double(state.iterations());
    state.counters["nodes"] = double(nodes) / searches;
    state.counters["nps"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
    state.counters["allocs_per_search"] = double(allocations) / searches;
    state.counters["allocs_per_node"] = double(allocations) / double(nodes);
}

// How long a search with a time budget takes from the call to its answer, against the budget
// (Arg: threads).
void BM_StrongMovetime(benchmark::State& state, const std::string& file) {
    const Tafl::BoardPtr board = Map(file);
    Strong::Engine engine(16);
    engine.Threads(int(state.range(0)));
    Strong::Limits limits;
    limits.movetime_ms = 300;
    double worst = 0;
    for (auto _ : state) {
        engine.ClearTable();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(engine.Think(*board, 0, {}, limits).best);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        worst = std::max(worst, took.count());
    }
    state.counters["worst_ms"] = worst;
}

// Time to a given depth with several threads sharing the table (Arg: threads); nodes are all
// threads' together. A search's allocations are its threads' start and its principal
// variations, none per node.
void BM_StrongThreads(benchmark::State& state, const std::string& relative, int depth) {
    const Tafl::BoardPtr board = Load(relative);
    Strong::Engine engine(64);
    engine.Threads(int(state.range(0)));
    Strong::Limits limits;
    limits.depth = depth;
    engine.Think(*board, 0, {}, limits);  // warm: the threads' buffers are sized
    uint64_t nodes = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine.ClearTable();
        state.ResumeTiming();
        const uint64_t before = AllocationCount();
        const Strong::Result r = engine.Think(*board, 0, {}, limits);
        allocations += AllocationCount() - before;
        nodes += r.nodes;
        benchmark::DoNotOptimize(r.best);
    }
    state.counters["nodes"] = double(nodes) / double(state.iterations());
    state.counters["nps"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
    state.counters["allocs_per_search"] = double(allocations) / double(state.iterations());
}

// What starting the threads costs a search: depth 1 from the Copenhagen opening (Arg: threads).
void BM_StrongThreadsStart(benchmark::State& state) {
    const Tafl::BoardPtr board = Map("copenhagen.json");
    Strong::Engine engine(16);
    engine.Threads(int(state.range(0)));
    Strong::Limits limits;
    limits.depth = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.Think(*board, 0, {}, limits).best);
}

}  // namespace

BENCHMARK(BM_StrongThreadsStart)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Thread counts 1, 2 and 4; the figure is the median of repetitions (see bench/README.md).
#define STRONG_THREADS(name, relative, depth)                  \
    BENCHMARK_CAPTURE(BM_StrongThreads, name, relative, depth) \
        ->Arg(1)                                               \
        ->Arg(2)                                               \
        ->Arg(4)                                               \
        ->UseRealTime()                                        \
        ->Unit(benchmark::kMillisecond)
STRONG_THREADS(brandubh_8, "assets/maps/brandubh.json", 8);
STRONG_THREADS(tablut_7, "assets/maps/tablut.json", 7);
STRONG_THREADS(copenhagen_6, "assets/maps/copenhagen.json", 6);
STRONG_THREADS(copenhagen_7, "assets/maps/copenhagen.json", 7);
STRONG_THREADS(copenhagen_8, "assets/maps/copenhagen.json", 8);
STRONG_THREADS(copenhagen_24_6, "bench/positions/copenhagen_24.json", 6);
STRONG_THREADS(alea_evangelii_4, "assets/maps/alea_evangelii.json", 4);

// One thread and four (Arg).
#define STRONG_MOVETIME(name)                                 \
    BENCHMARK_CAPTURE(BM_StrongMovetime, name, #name ".json") \
        ->Arg(1)                                              \
        ->Arg(4)                                              \
        ->Unit(benchmark::kMillisecond)
STRONG_MOVETIME(brandubh);
STRONG_MOVETIME(tablut);
STRONG_MOVETIME(copenhagen);
STRONG_MOVETIME(tawlbwrdd);
STRONG_MOVETIME(coppergate);
STRONG_MOVETIME(alea_evangelii);

BENCHMARK_CAPTURE(BM_StrongDepth, brandubh_8, "brandubh.json", 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StrongDepth, tablut_6, "tablut.json", 6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StrongDepth, copenhagen_6, "copenhagen.json", 6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StrongDepth, tawlbwrdd_6, "tawlbwrdd.json", 6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StrongDepth, gokstad_5, "gokstad.json", 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StrongDepth, alea_evangelii_4, "alea_evangelii.json", 4)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

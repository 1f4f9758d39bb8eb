// The board's text form, both ways, on the largest built-in map.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "boards/serialize.h"

namespace {

// Opened in binary mode so that the text, and the byte count taken from it, matches the file
// exactly.
std::string LargestMapText() {
    std::ifstream in(TAFL_SOURCE_DIR "/assets/maps/alea_evangelii.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void BM_JsonToBoard(benchmark::State& state) {
    // Read once before the loop, so the timing covers parsing and not the disk.
    const std::string text = LargestMapText();
    for (auto _ : state)
        benchmark::DoNotOptimize(Serialize::JsonToBoard(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_JsonToBoard)->Unit(benchmark::kMicrosecond);

void BM_BoardToJson(benchmark::State& state) {
    const Tafl::BoardPtr board = Serialize::JsonToBoard(LargestMapText());
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = Serialize::BoardToJson(*board);
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    // The sum already covers every iteration, so it is not multiplied by the iteration count as in
    // BM_JsonToBoard.
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_BoardToJson)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

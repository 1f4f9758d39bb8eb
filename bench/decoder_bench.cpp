// The online framing's decoder on a long stream of small frames (a 100-byte message each,
// behind its header) arriving in 1024-byte chunks, as a socket hands them over.
#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <vector>

#include "net/message_decoder.h"
#include "net/message_encoder.h"

namespace {

std::vector<uint8_t> Stream(size_t frames) {
    Message message{"move", ""};
    // Pad the value until the message text is exactly 100 bytes.
    message.value.assign(100 - ToJson(message).size(), 'a');
    const std::vector<uint8_t> frame = MessageEncoder().Encode(message);
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < frames; ++i)
        stream.insert(stream.end(), frame.begin(), frame.end());
    return stream;
}

void BM_DecodeStream(benchmark::State& state) {
    constexpr size_t kFrames = 4096;
    constexpr size_t kChunk = 1024;
    const std::vector<uint8_t> stream = Stream(kFrames);
    size_t decoded = 0;
    for (auto _ : state) {
        MessageDecoder decoder;
        for (size_t pos = 0; pos < stream.size(); pos += kChunk) {
            const size_t n = std::min(kChunk, stream.size() - pos);
            decoded += decoder.Decode(std::span<const uint8_t>(stream.data() + pos, n)).size();
        }
    }
    if (decoded != kFrames * size_t(state.iterations()))
        state.SkipWithError("frames lost");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
    state.counters["frame_bytes"] = double(stream.size() / kFrames);
    state.counters["frames_per_second"] =
        benchmark::Counter(double(decoded), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeStream);

}  // namespace

BENCHMARK_MAIN();

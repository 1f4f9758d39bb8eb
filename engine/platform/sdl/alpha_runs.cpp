/*
 * Sorts each row's pixels into runs by their alpha. The runs of all rows share one vector, and
 * first_ marks where each row begins in it.
 */
#include "engine/platform/sdl/alpha_runs.h"

namespace engine {

namespace {

AlphaRuns::Kind KindOf(Uint32 pixel) {
    const Uint32 alpha = pixel >> 24;
    return alpha == 0     ? AlphaRuns::Kind::kClear
           : alpha == 255 ? AlphaRuns::Kind::kOpaque
                          : AlphaRuns::Kind::kMixed;
}

}  // namespace

void AlphaRuns::Build(const void* pixels, int pitch, int w, int h) {
    runs_.clear();
    // Ends up with one entry more than there are rows, so that Row finds the last row's end too.
    first_.assign(1, 0);
    for (int y = 0; y < h; ++y) {
        AddRow(reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) +
                                               static_cast<size_t>(y) * pitch),
               w);
        first_.push_back(static_cast<uint32_t>(runs_.size()));
    }
}

void AlphaRuns::AddRow(const Uint32* row, int w) {
    // Runs before this index belong to earlier rows and must not be extended.
    const size_t start = runs_.size();
    for (int x = 0; x < w;) {
        const Kind kind = KindOf(row[x]);
        int end = x + 1;
        while (end < w && KindOf(row[end]) == kind) {
            ++end;
        }
        // Short clear or opaque stretches are blended with their neighbours.
        const Kind kept = end - x < kShortest ? Kind::kMixed : kind;
        // For example, 3 opaque, 2 mixed and 10 clear pixels become a mixed run of 5 and a clear
        // run of 10.
        if (runs_.size() > start && runs_.back().kind == kept) {
            runs_.back().n += end - x;
        } else {
            runs_.push_back({x, end - x, kept});
        }
        x = end;
    }
}

}  // namespace engine

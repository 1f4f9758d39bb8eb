/*
 * Shrinks a texture region by averaging blocks of whole texels ahead of a linear scale.
 * ReduceFactor picks the block size for each axis separately, and ReduceForScale walks the blocks
 * and has AverageBlock fill one output pixel from each.
 */
#include "engine/gfx/texture_reduce.h"

#include <algorithm>
#include <cstdint>

namespace engine {

int ReduceFactor(int from, int to) {
    // Also keeps a zero `to` from the division. From 100 to 50 the factor is 1; from 101 to 50 it
    // rounds up to 3, which leaves 34 texels.
    if (to <= 0 || from <= 2 * to) {
        return 1;
    }
    return (from + to - 1) / to;
}

namespace {

// One block's texels averaged: colour weighted by alpha, alpha by count.
void AverageBlock(const Texture& source, RectI block, uint8_t out[4]) {
    uint64_t sum[3] = {0, 0, 0};
    uint64_t alpha = 0;
    for (int y = block.y; y < block.y + block.h; ++y) {
        const uint8_t* p = source.Data() + (static_cast<size_t>(y) * source.Width() + block.x) * 4;
        for (int x = 0; x < block.w; ++x, p += 4) {
            for (int c = 0; c < 3; ++c) {
                // An opaque red texel beside a clear one averages to full red with alpha 128, not
                // to a darker red.
                sum[c] += static_cast<uint64_t>(p[c]) * p[3];
            }
            alpha += p[3];
        }
    }
    const auto count = static_cast<uint64_t>(block.w) * static_cast<uint64_t>(block.h);
    for (int c = 0; c < 3; ++c) {
        // Adding half the divisor rounds to nearest. A fully clear block has no weight to divide
        // by and becomes transparent black.
        out[c] = alpha ? static_cast<uint8_t>((sum[c] + alpha / 2) / alpha) : 0;
    }
    out[3] = static_cast<uint8_t>((alpha + count / 2) / count);
}

}  // namespace

std::shared_ptr<Texture> ReduceForScale(const Texture& source, RectI region, Vec2i target) {
    const int fx = ReduceFactor(region.w, target.x);
    const int fy = ReduceFactor(region.h, target.y);
    // AverageBlock reads without bounds checks, so a region reaching outside the source is turned
    // down here.
    if ((fx == 1 && fy == 1) || target.x <= 0 || target.y <= 0 || region.x < 0 || region.y < 0 ||
        region.w <= 0 || region.h <= 0 || region.x + region.w > source.Width() ||
        region.y + region.h > source.Height()) {
        return nullptr;
    }
    // Rounded up so that a remainder gets its own block: 10 texels drawn in 4 use a factor of 3
    // and make blocks of 3, 3, 3 and 1. No block is empty, so the count is never 0.
    const int w = (region.w + fx - 1) / fx;
    const int h = (region.h + fy - 1) / fy;
    auto out = std::make_shared<Texture>(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The last block on an axis takes what is left of the region.
            const RectI block{region.x + x * fx, region.y + y * fy, std::min(fx, region.w - x * fx),
                              std::min(fy, region.h - y * fy)};
            AverageBlock(source, block, out->MutableData() + (static_cast<size_t>(y) * w + x) * 4);
        }
    }
    out->Apply();
    return out;
}

}  // namespace engine

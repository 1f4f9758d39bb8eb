#pragma once

#include <memory>

#include "engine/core/math.h"
#include "engine/gfx/texture.h"

namespace engine {

// A linear filter takes two texels per axis for each pixel it makes, so scaling a region to
// less than half its size skips texels, and a stroke thinner than the skip (a small glyph's
// i or l) can vanish or fade. Where an axis shrinks past half, this averages `region` of
// `source` over blocks of whole texels (alpha weighted, so clear texels lend no colour) down
// to at most `target` on that axis; the linear scale from the result reaches every texel. Null
// when no axis needs it (copies down to half size and up are drawn from the texels as they
// are) or for an empty target.
std::shared_ptr<Texture> ReduceForScale(const Texture& source, RectI region, Vec2i target);

// The block size ReduceForScale averages over along an axis of `from` texels drawn in `to`.
int ReduceFactor(int from, int to);

}  // namespace engine

#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class BoxCollider2D;

// A set of physics layers: bit n stands for layer n.
using LayerMask = uint32_t;
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr LayerMask LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? LayerMask{1} << layer : 0;
}

// Point queries against the active scene's enabled colliders, in the order they were enabled.
class Physics2D {
  public:
    // The first collider whose box holds `point` and whose layer is in `mask`; null if none.
    static BoxCollider2D* OverlapPoint(Vec2 point, LayerMask mask = kAllLayers);
    static std::vector<BoxCollider2D*> OverlapPointAll(Vec2 point, LayerMask mask = kAllLayers);
};

}  // namespace engine

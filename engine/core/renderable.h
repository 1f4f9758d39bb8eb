#pragma once

#include <vector>

#include "engine/gfx/draw_list.h"

namespace engine {

class SortingLayers;

// A world item with its draw-order key: sorting layer, then order within the layer, then
// depth (farther, larger z, first); ties keep the order the items were produced in.
struct SortedDrawItem {
    // Provided, so that a value-initialised item (emplace_back) is not zero-filled first.
    SortedDrawItem() {}

    int layer = 0;
    int order = 0;
    float depth = 0;
    bool lit = true;  // lights tint it
    Vec2 center;      // world point the lights are measured from
    DrawItem item;
};

// A component that draws into the world (sprite renderers, particle systems).
class Renderable {
  public:
    virtual ~Renderable() = default;
    virtual void CollectDrawItems(std::vector<SortedDrawItem>& out,
                                  const SortingLayers& layers) const = 0;
};

}  // namespace engine

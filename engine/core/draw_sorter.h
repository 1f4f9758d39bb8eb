#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/renderable.h"
#include "engine/gfx/draw_list.h"

namespace engine {

class Scene;

// The world part of a draw list: every enabled renderable's items, tinted by the scene's
// lights, in draw order (see SortedDrawItem). Only small keys are sorted, and the buffers are
// kept from one frame to the next.
class DrawSorter {
  public:
    // Appends the world items of `scene` to `out`.
    void Collect(Scene& scene, std::vector<DrawItem>& out);

  private:
    // `index` into items_ is also the tie-break: the order the items were produced in.
    struct Key {
        int layer;
        int order;
        float depth;
        uint32_t index;
    };
    static bool DrawsFirst(const Key& a, const Key& b);
    void SortKeys();
    // Insertion sort of keys_, giving up (false) after `max_moves` moves.
    bool FixUp(size_t max_moves);

    std::vector<SortedDrawItem> items_;
    std::vector<Key> keys_;
    std::vector<Key> sorted_;
    // Last frame's items in draw order (their production indices); empty after a frame whose
    // order was not total.
    std::vector<uint32_t> previous_;
    bool in_use_ = false;
};

}  // namespace engine

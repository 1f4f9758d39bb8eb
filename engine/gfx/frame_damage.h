#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/draw_list.h"

namespace engine {

// Where a frame may differ from the one before, told from the two draw lists alone. Each list
// is kept (its textures, with the versions they had) and the next compared with it item by
// item: outside the rects that come out, both frames have the same items in the same order
// over every pixel, so they look the same. A renderer that keeps its last frame draws only
// those rects again, and nothing at all when none come out.
class FrameDamage {
  public:
    static constexpr size_t kMaxRects = 8;

    // The rects (screen pixels, origin top left, inside the screen) where `list` may change
    // a screen of `size` from the last list given, which `list` then replaces. Empty when
    // nothing changed; the whole screen the first time, after Reset, or with a new size, view
    // or clear colour. At most kMaxRects, and the whole screen once they cover half of it.
    const std::vector<RectI>& Next(const DrawList& list, Vec2i size);
    // The screen lost what it showed (a window was exposed): the next frame is drawn whole.
    void Reset() { kept_ = false; }

  private:
    struct Seen {
        DrawItem item;
        uint64_t version = 0;
    };
    bool SameFrame(const DrawList& list, Vec2i size) const;
    // Adds the bounds of the items that differ between the kept `before` and `after`.
    void Compare(const std::vector<Seen>& before, const std::vector<DrawItem>& after, bool world);
    void AddBounds(const DrawItem& item, bool world);
    void Whole();
    void Merge();
    static void Keep(const std::vector<DrawItem>& items, std::vector<Seen>& out);

    std::vector<Seen> world_;
    std::vector<Seen> overlay_;
    View view_;
    Color clear_;
    Vec2i size_;
    bool kept_ = false;
    bool whole_ = false;  // this frame's rects are the whole screen
    std::vector<RectI> rects_;
};

}  // namespace engine

// Which parts of the screen a frame changes, told from draw lists. That the screen outside them
// really stays the same is checked pixel by pixel in the canvas tests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/gfx/frame_damage.h"
#include "engine/gfx/texture.h"

namespace engine {
namespace {

constexpr Vec2i kScreen{400, 300};
// The whole of kScreen as a rect; keep the two in step.
constexpr RectI kWhole{0, 0, 400, 300};

// An overlay quad of `w` x `h` pixels with its top left at (x, y).
DrawItem Quad(std::shared_ptr<Texture> texture, float x, float y, float w, float h) {
    DrawItem item;
    item.texture = std::move(texture);
    item.src = {0, 0, 4, 4};
    // Corners run bottom left, bottom right, top right, top left. Pixel y grows downwards, so the
    // bottom is y + h.
    item.corners[0] = {x, y + h};
    item.corners[1] = {x + w, y + h};
    item.corners[2] = {x + w, y};
    item.corners[3] = {x, y};
    return item;
}

// True if a single rect contains `r` entirely. Two rects that cover it only between them do not
// count, which is stricter than asking whether its pixels are covered.
bool Holds(const std::vector<RectI>& rects, const RectI& r) {
    for (const RectI& c : rects) {
        if (r.x >= c.x && r.y >= c.y && r.x + r.w <= c.x + c.w && r.y + r.h <= c.y + c.h) {
            return true;
        }
    }
    return false;
}

// Overlapping rects are counted twice, so this is an upper limit on the pixels covered.
int64_t Area(const std::vector<RectI>& rects) {
    int64_t area = 0;
    for (const RectI& r : rects) {
        area += static_cast<int64_t>(r.w) * r.h;
    }
    return area;
}

// Gives each test a baseline that `damage` has already seen: four overlay quads of 30x30 and one
// world quad. A test then passes a changed list to Next, which compares it with the list passed
// before, so the order of Next calls matters.
class EngineFrameDamage : public testing::Test {
  protected:
    EngineFrameDamage() {
        texture->Apply();
        // The quads start at x = 20, 110, 200 and 290, 60 pixels apart, so damage to one does not
        // touch its neighbour. The rects written out in the tests rely on these positions.
        for (int i = 0; i < 4; ++i) {
            list.overlay.push_back(Quad(texture, 20.0f + 90 * i, 40, 30, 30));
        }
        list.world.push_back(Quad(texture, 0, 0, 1, 1));
        // Uses up the first frame, which is whole by nature; its result is kept for the test that
        // checks it.
        first = damage.Next(list, kScreen);
    }
    std::shared_ptr<Texture> texture = std::make_shared<Texture>(4, 4);
    DrawList list;
    FrameDamage damage;
    std::vector<RectI> first;
};

TEST_F(EngineFrameDamage, TheFirstFrameIsWholeAndAnUnchangedOneIsEmpty) {
    EXPECT_EQ(first, std::vector<RectI>{kWhole});
    EXPECT_TRUE(damage.Next(list, kScreen).empty());
    EXPECT_TRUE(damage.Next(list, kScreen).empty());
}

// These cases have no useful smaller rect. The big quad covers 300 * 250 = 75000 of 120000 pixels,
// more than half, and a NaN corner has no bounds to compute.
TEST_F(EngineFrameDamage, WhatChangesEverythingGivesTheWholeScreen) {
    const struct {
        const char* what;
        std::function<void(DrawList&, Vec2i&)> change;
    } cases[] = {
        {"a new size",
         [](DrawList&, Vec2i& size) {
             size = {401, 300};
         }},
        {"another clear colour", [](DrawList& l, Vec2i&) { l.clear = Color::White(); }},
        {"the view moved", [](DrawList& l, Vec2i&) { l.view.center.x += 0.01f; }},
        {"the view zoomed", [](DrawList& l, Vec2i&) { l.view.half_height *= 1.01f; }},
        {"over half the screen",
         [this](DrawList& l, Vec2i&) { l.overlay.push_back(Quad(texture, 0, 0, 300, 250)); }},
        {"a corner that is not a number",
         [](DrawList& l, Vec2i&) { l.overlay[0].corners[1].x = NAN; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList next = list;
        Vec2i size = kScreen;
        c.change(next, size);
        // Built from the case's own size, because the first case changes it to 401x300.
        const RectI whole{0, 0, size.x, size.y};
        EXPECT_EQ(damage.Next(next, size), std::vector<RectI>{whole});
        // Brings the baseline back, so the next case is compared with it and not with this case's
        // list.
        damage.Next(list, kScreen);
        damage.Next(list, kScreen);
    }
    // Reset forgets the last frame: the same list, unchanged, is whole again.
    damage.Reset();
    EXPECT_EQ(damage.Next(list, kScreen), std::vector<RectI>{kWhole});
}

TEST_F(EngineFrameDamage, AChangedItemGivesWhereItWasAndWhereItIs) {
    auto other = std::make_shared<Texture>(4, 4);
    const struct {
        const char* what;
        std::function<void(DrawList&)> change;
        // Where an item moved, both places are needed: the old one to uncover what lay behind it,
        // the new one to draw it.
        std::vector<RectI> must_hold;  // besides, nothing of the unchanged quads' own area
    } cases[] = {
        {"moved",
         [](DrawList& l) { l.overlay[1] = Quad(l.overlay[1].texture, 115, 45, 30, 30); },
         {{110, 40, 30, 30}, {115, 45, 30, 30}}},
        {"recoloured", [](DrawList& l) { l.overlay[2].color.a = 0.5f; }, {{200, 40, 30, 30}}},
        {"flipped", [](DrawList& l) { l.overlay[2].flip_x = true; }, {{200, 40, 30, 30}}},
        {"another region",
         [](DrawList& l) {
             // The corners stay put; a different source region alone has to count as a change.
             l.overlay[3].src = {1, 1, 2, 2};
         },
         {{290, 40, 30, 30}}},
        {"another texture", [&](DrawList& l) { l.overlay[0].texture = other; }, {{20, 40, 30, 30}}},
        {"added in the middle",
         [this](DrawList& l) {
             // The quads behind the new one shift by an index without changing. Comparing index by
             // index would report them too; the area limit of 22 * 22 = 484 catches that, since
             // one such quad alone has 900 pixels.
             l.overlay.insert(l.overlay.begin() + 2, Quad(texture, 5, 200, 20, 20));
         },
         {{5, 200, 20, 20}}},
        {"taken away",
         [](DrawList& l) { l.overlay.erase(l.overlay.begin() + 3); },
         {{290, 40, 30, 30}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList next = list;
        c.change(next);
        const std::vector<RectI> rects = damage.Next(next, kScreen);
        for (const RectI& r : c.must_hold) {
            EXPECT_TRUE(Holds(rects, r)) << r.x << "," << r.y;
        }
        // A pixel of margin around what changed, no more than that.
        int64_t must = 0;
        for (const RectI& r : c.must_hold) {
            // One pixel on each side turns 30x30 into 32 * 32 = 1024. For the moved quad the limit
            // is 2048, which leaves room for one joined rect of 37 * 37 = 1369.
            must += static_cast<int64_t>(r.w + 2) * (r.h + 2);
        }
        EXPECT_LE(Area(rects), must);
        damage.Next(list, kScreen);
    }
}

TEST_F(EngineFrameDamage, ATextureRepaintedUnderTheSamePointerCounts) {
    // The draw list itself is identical to the last one, pointers included, so the change can be
    // told only from the texture's state after Apply.
    texture->SetPixel(0, 0, Color::White());
    texture->Apply();
    const std::vector<RectI> rects = damage.Next(list, kScreen);
    // Every quad of it, and the world's one too.
    ASSERT_FALSE(rects.empty());
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Holds(rects, {20 + 90 * i, 40, 30, 30})) << i;
    }
}

TEST_F(EngineFrameDamage, ManyScatteredChangesBecomeAFewRectsHoldingThemAll) {
    DrawList scattered;
    for (int i = 0; i < 40; ++i) {
        // Eight columns 40 pixels apart and five rows 56 apart: the last quad, i = 39, is at (280,
        // 224).
        scattered.overlay.push_back(Quad(texture, 10.0f * (i % 8) * 4, 7.0f * (i / 8) * 8, 3, 3));
    }
    // Makes the scattered list the one to compare with; without it the rects would also tell of
    // the fixture's quads going away.
    damage.Next(scattered, kScreen);
    DrawList next = scattered;
    for (DrawItem& item : next.overlay) {
        item.color.r = 0.5f;
    }
    const std::vector<RectI> rects = damage.Next(next, kScreen);
    // Forty separate changes have to be merged to stay within the limit, and merging may not lose
    // one of them.
    EXPECT_LE(rects.size(), FrameDamage::kMaxRects);
    for (const DrawItem& item : next.overlay) {
        // Corner 3 is the top left, which is where a RectI starts.
        const RectI r{static_cast<int>(item.corners[3].x), static_cast<int>(item.corners[3].y), 3,
                      3};
        EXPECT_TRUE(Holds(rects, r)) << r.x << "," << r.y;
    }
}

}  // namespace
}  // namespace engine

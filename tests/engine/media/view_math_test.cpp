/*
 * Checks the mapping between world units, with y up, and screen pixels, with y down, in both
 * directions. A view is a centre and half the visible height; the width follows from the screen's
 * aspect.
 */
#include "engine/gfx/view_math.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct ViewCase {
    View view;
    Vec2i screen;
    Vec2 world;
    Vec2 pixels;
};

TEST(EngineGfx, WorldToScreenAndBack) {
    const ViewCase cases[] = {
        {{{0, 0}, 5}, {100, 100}, {0, 0}, {50, 50}},    // centre to centre
        {{{0, 0}, 5}, {100, 100}, {0, 5}, {50, 0}},     // top edge, +y up
        {{{0, 0}, 5}, {100, 100}, {-5, -5}, {0, 100}},  // bottom-left corner
        {{{4.5f, 4.5f}, 6}, {200, 120}, {4.5f, 4.5f}, {100, 60}},
        {{{4.5f, 4.5f}, 6}, {200, 120}, {0, 0}, {55, 105}},  // 10 px per unit; wide screen
    };
    for (const ViewCase& c : cases) {
        const Vec2 p = WorldToScreen(c.view, c.screen, c.world);
        EXPECT_NEAR(p.x, c.pixels.x, 1e-4f);
        EXPECT_NEAR(p.y, c.pixels.y, 1e-4f);
        const Vec2 w = ScreenToWorld(c.view, c.screen, c.pixels);
        EXPECT_NEAR(w.x, c.world.x, 1e-4f);
        EXPECT_NEAR(w.y, c.world.y, 1e-4f);
    }
}

TEST(EngineGfx, DegenerateViewMapsToItsCentre) {
    // Half a height of 0 gives no scale to divide by, so every pixel maps to the centre instead of
    // to infinity.
    const View view{{2, 3}, 0};
    EXPECT_EQ(ScreenToWorld(view, {100, 100}, {10, 10}), (Vec2{2, 3}));
    EXPECT_EQ(PixelsPerUnit(view, {100, 100}), 0);
}

TEST(EngineGfx, VisibleWorldFollowsAspect) {
    // Height is 2 * 2 = 4 and width 4 * 200 / 100 = 8, so the left edge is 1 - 4 = -3.
    const Rect r = VisibleWorld({{1, 2}, 2}, {200, 100});
    EXPECT_FLOAT_EQ(r.x, -3);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.w, 8);
    EXPECT_FLOAT_EQ(r.h, 4);
}

}  // namespace
}  // namespace engine

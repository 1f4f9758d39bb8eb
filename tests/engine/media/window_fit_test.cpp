// Where the game window opens: fitted to the display, or where it was left if that is on one.
#include "engine/platform/sdl/window_fit.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(EngineWindowFit, APreferredSizeShrinksToTheUsableAreaKeepingItsShape) {
    struct Case {
        Vec2i preferred;
        RectI usable;
        RectI window;
    } cases[] = {
        // 720 x 1280 on a 1920 x 1080 desktop with a 40 point panel: 1040 - 56 = 984 high.
        {{720, 1280}, {0, 0, 1920, 1040}, {675, 0, 553, 984}},
        {{720, 1280}, {0, 0, 1920, 1080}, {664, 0, 576, 1024}},
        // Room enough: the preferred size, centred.
        {{720, 1280}, {0, 0, 2560, 1600}, {912, 132, 720, 1280}},
        // A second display to the right, and one taller than wide.
        {{720, 1280}, {1920, 0, 1080, 1920}, {2092, 292, 720, 1280}},
        {{1280, 720}, {0, 0, 1080, 1920}, {0, 633, 1064, 598}},
    };
    for (const Case& c : cases) {
        const RectI w = FitWindow(c.preferred, c.usable);
        EXPECT_EQ(w, c.window) << c.usable.w << "x" << c.usable.h;
        // With its frame, wholly on the usable area.
        EXPECT_GE(w.x, c.usable.x);
        EXPECT_GE(w.y, c.usable.y);
        EXPECT_LE(w.x + w.w + 16, c.usable.x + c.usable.w);
        EXPECT_LE(w.y + w.h + 56, c.usable.y + c.usable.h);
        EXPECT_NEAR(double(w.w) / w.h, double(c.preferred.x) / c.preferred.y, 0.01);
    }
}

TEST(EngineWindowFit, ARememberedPlaceCountsOnlyWhereItsTitleBarCanBeReached) {
    const std::vector<RectI> displays = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    struct Case {
        RectI window;
        std::optional<size_t> display;
    } cases[] = {
        {{100, 50, 500, 700}, 0},      {{2000, 100, 600, 800}, 1},
        {{1800, 10, 600, 800}, 0},      // across both: the first that holds enough
        {{5000, 4000, 720, 1280}, {}},  // off every display
        {{100, -600, 500, 700}, {}},    // title bar above the top
        {{100, 1030, 500, 700}, {}},    // title bar below the bottom
        {{-480, 100, 500, 700}, {}},    // a sliver at the left edge
        {{-400, 100, 500, 700}, 0},     // enough to grab
        {{1910, 1030, 500, 700}, {}},   // below the shorter second display's corner
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayHolding(c.window, displays), c.display) << c.window.x << "," << c.window.y;
}

TEST(EngineWindowFit, ARememberedWindowIsKeptWhereItWasOrBroughtOntoItsDisplay) {
    const RectI usable{0, 0, 1920, 1040};
    struct Case {
        RectI remembered;
        RectI window;
    } cases[] = {
        {{100, 50, 500, 700}, {100, 50, 500, 700}},    // as it was
        {{1700, 50, 500, 700}, {1404, 50, 500, 700}},  // pushed back from the right edge
        {{-200, 900, 500, 700}, {0, 284, 500, 700}},   // and up from the bottom
        {{0, 0, 2500, 1400}, {0, 0, 1904, 984}},       // from a larger display
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepOnDisplay(c.remembered, usable), c.window) << c.remembered.x;
}

}  // namespace
}  // namespace engine

#include "engine/gfx/texture_reduce.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(EngineTextureReduce, FactorBringsAnAxisShrunkPastHalfWithinItsTarget) {
    struct Case {
        int from, to, factor;
    };
    for (const Case& c : {Case{12, 6, 1}, Case{12, 7, 1}, Case{13, 6, 3}, Case{12, 2, 6},
                          Case{15, 2, 8}, Case{52, 13, 4}, Case{100, 23, 5}, Case{5, 0, 1}}) {
        const int factor = ReduceFactor(c.from, c.to);
        EXPECT_EQ(factor, c.factor) << c.from << " to " << c.to;
        if (factor > 1) {
            EXPECT_LE((c.from + factor - 1) / factor, c.to) << c.from << " to " << c.to;
        }
    }
}

TEST(EngineTextureReduce, NothingWhereNoAxisShrinksPastHalf) {
    Texture t(8, 8);
    EXPECT_EQ(ReduceForScale(t, {0, 0, 8, 8}, {4, 4}), nullptr);
    EXPECT_EQ(ReduceForScale(t, {0, 0, 8, 8}, {16, 4}), nullptr);
    EXPECT_EQ(ReduceForScale(t, {0, 0, 8, 8}, {0, 1}), nullptr);
    EXPECT_EQ(ReduceForScale(t, {4, 0, 8, 8}, {1, 1}), nullptr);  // reaches out of the texture
}

// Blocks of 3 x 1 (11 texels to 4 pixels) over a region starting at x = 1: the clear texels lend no
// colour, the alpha is the block's mean, and the last block holds the region's two remaining
// texels.
TEST(EngineTextureReduce, AveragesBlocksByAlpha) {
    Texture t(12, 1);
    t.SetPixel(1, 0, Color{1, 0, 0, 1});
    t.SetPixel(2, 0, Color{0, 0, 1, 1});
    t.SetPixel(3, 0, Color{0, 1, 0, 0});  // clear: its green counts for nothing
    t.SetPixel(7, 0, Color{0, 1, 0, 1});
    t.SetPixel(10, 0, Color{0, 1, 0, 1});
    const auto out = ReduceForScale(t, {1, 0, 11, 1}, {4, 1});
    ASSERT_TRUE(out);
    ASSERT_EQ(out->Size(), (Vec2i{4, 1}));
    const Color expected[4] = {
        {0.5f, 0, 0.5f, 2.0f / 3}, {0, 0, 0, 0}, {0, 1, 0, 1.0f / 3}, {0, 1, 0, 0.5f}};
    for (int x = 0; x < 4; ++x) {
        const Color got = out->GetPixel(x, 0);
        EXPECT_NEAR(got.r, expected[x].r, 0.01f) << "block " << x;
        EXPECT_NEAR(got.g, expected[x].g, 0.01f) << "block " << x;
        EXPECT_NEAR(got.b, expected[x].b, 0.01f) << "block " << x;
        EXPECT_NEAR(got.a, expected[x].a, 0.01f) << "block " << x;
    }
}

}  // namespace
}  // namespace engine

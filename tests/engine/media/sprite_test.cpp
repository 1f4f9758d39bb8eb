/*
 * Checks that a sprite's world size is its texel region divided by the pixels per unit, and that
 * its corners follow a later change of pivot.
 */
#include "engine/gfx/sprite.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(EngineGfx, SpriteSizeAndCornersFollowPivotAndPixelsPerUnit) {
    auto sprite = Sprite::Create(std::make_shared<Texture>(64, 64), {0, 0, 50, 100}, {0, 0}, 100);
    EXPECT_EQ(sprite->WorldSize(), (Vec2{0.5f, 1.0f}));
    Vec2 c[4];
    sprite->LocalCorners(c);
    EXPECT_EQ(c[0], (Vec2{0, 0}));
    EXPECT_EQ(c[2], (Vec2{0.5f, 1.0f}));
    // A centred pivot spreads the 0.5 x 1 units evenly round the origin; corners run bottom left,
    // bottom right, top right, top left.
    sprite->pivot = {0.5f, 0.5f};
    sprite->LocalCorners(c);
    EXPECT_EQ(c[0], (Vec2{-0.25f, -0.5f}));
    EXPECT_EQ(c[1], (Vec2{0.25f, -0.5f}));
    EXPECT_EQ(c[3], (Vec2{-0.25f, 0.5f}));
}

TEST(EngineGfx, SpriteWholeCoversTheTexture) {
    auto sprite = Sprite::Whole(std::make_shared<Texture>(30, 20), 10);
    EXPECT_EQ(sprite->region, (RectI{0, 0, 30, 20}));
    EXPECT_EQ(sprite->WorldSize(), (Vec2{3, 2}));
}

}  // namespace
}  // namespace engine

/*
 * Draws small scenes through the offscreen SDL platform and checks the pixels that come back. The
 * fixture makes a fresh 80x60 platform for each test; a test fills the world or overlay of
 * `list_`, calls Frame to present and capture it, and reads colours at screen or world positions.
 * Captures have row 0 at the bottom while screen coordinates start at the top, so the helpers do
 * the conversion. Textures need Apply after their pixels are edited, before the frame that should
 * show them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/gfx/texture.h"
#include "engine/gfx/view_math.h"
#include "engine/platform/sdl/sdl_platform.h"

namespace engine {
namespace {

constexpr Vec2i kScreen{80, 60};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// Applies before returning; a caller that changes pixels afterwards has to call Apply again.
std::shared_ptr<Texture> Solid(Color c, int w = 1, int h = 1) {
    auto t = std::make_shared<Texture>(w, h);
    t->Fill(c);
    t->Apply();
    return t;
}

// A quad over the rectangle lo..hi (lo = bottom-left in world units; in pixels lo is the
// top-left, so overlay callers pass the top-left as lo and the corners come out bl, br, tr, tl).
DrawItem Quad(std::shared_ptr<Texture> texture, Vec2 lo, Vec2 hi, bool pixels = false) {
    DrawItem item;
    // Must come before the move below, which empties `texture`. A null texture keeps the item's
    // default source and is drawn in its plain colour.
    if (texture) {
        item.src = {0, 0, texture->Width(), texture->Height()};
    }
    item.texture = std::move(texture);
    // World y grows upwards and pixel y downwards, so the bottom edge is the smaller y in the
    // world and the larger one on the screen.
    const float bottom = pixels ? hi.y : lo.y;
    const float top = pixels ? lo.y : hi.y;
    item.corners[0] = {lo.x, bottom};
    item.corners[1] = {hi.x, bottom};
    item.corners[2] = {hi.x, top};
    item.corners[3] = {lo.x, top};
    return item;
}

// Holds the platform and the one draw list that Frame presents. A test may change `list_` and call
// Frame again; whatever it does not replace carries over to the next frame.
class EngineSdlOffscreen : public testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        platform_ = CreateSdlOffscreenPlatform(kScreen, &error);
        ASSERT_TRUE(platform_) << error;
        list_.clear = Color::Black();
        // 60 pixels over a height of 2 * 3 units give the 10; the screen therefore shows x from -4
        // to 4 and y from -3 to 3.
        list_.view = {{0, 0}, 3};  // 10 pixels per unit, world (0, 0) at pixel (40, 30)
    }

    std::shared_ptr<Texture> Frame() {
        platform_->Present(list_);
        auto shot = platform_->CaptureScreen();
        // Uses EXPECT because gtest's ASSERT macros return without a value and so fit only void
        // functions.
        EXPECT_TRUE(shot);
        EXPECT_EQ(shot->Size(), kScreen);
        return shot;
    }

    // A pixel by screen coordinates (top-left origin) from a bottom-up capture.
    static Color At(const Texture& shot, int x, int y) {
        // Screen row 0 is row 59 of the capture: 60 - 1 - 0.
        return shot.GetPixel(x, shot.Height() - 1 - y);
    }
    // Goes through the current `list_.view`, so change the view before the frame is drawn and not
    // between drawing and reading.
    Color AtWorld(const Texture& shot, Vec2 world) const {
        const Vec2 p = WorldToScreen(list_.view, kScreen, world);
        return At(shot, static_cast<int>(p.x), static_cast<int>(p.y));
    }

    std::unique_ptr<Platform> platform_;
    DrawList list_;
};

void ExpectColor(Color actual, Color expected, const std::string& where) {
    // A tolerance of 0.02 is about 5 steps of 255, enough for rounding in 8-bit channels and
    // blending.
    EXPECT_NEAR(actual.r, expected.r, 0.02f) << where;
    EXPECT_NEAR(actual.g, expected.g, 0.02f) << where;
    EXPECT_NEAR(actual.b, expected.b, 0.02f) << where;
    EXPECT_NEAR(actual.a, expected.a, 0.02f) << where;
}

TEST_F(EngineSdlOffscreen, LaterWorldItemIsOnTop) {
    // Both orders are drawn, so the result has to follow from the place in the list and not from
    // the colour or the texture. The overlap is the square from (0, 0) to (1, 1).
    for (bool red_first : {true, false}) {
        list_.world = {Quad(Solid(kRed), {-1, -1}, {1, 1}), Quad(Solid(kGreen), {0, 0}, {2, 2})};
        if (!red_first) {
            std::swap(list_.world[0], list_.world[1]);
        }
        auto shot = Frame();
        ExpectColor(AtWorld(*shot, {0.5f, 0.5f}), red_first ? kGreen : kRed, "overlap");
        ExpectColor(AtWorld(*shot, {-0.5f, -0.5f}), kRed, "red only");
        ExpectColor(AtWorld(*shot, {1.5f, 1.5f}), kGreen, "green only");
        ExpectColor(AtWorld(*shot, {-2, 2}), Color::Black(), "background");
    }
}

TEST_F(EngineSdlOffscreen, FlipsMirrorTheSprite) {
    // Texture columns: red left, blue right; rows: red bottom, blue top.
    auto wide = Solid(kRed, 2, 1);
    wide->SetPixel(1, 0, kBlue);
    wide->Apply();
    auto tall = Solid(kRed, 1, 2);
    tall->SetPixel(0, 1, kBlue);
    tall->Apply();
    struct Case {
        std::shared_ptr<Texture> texture;
        bool flip_x, flip_y;
        // Colours expected near two opposite corners. A flip along the axis on which the texture
        // does not vary, such as flip_y on the wide one, must change nothing.
        Color at_left_bottom, at_right_top;
    };
    const Case cases[] = {
        {wide, false, false, kRed, kBlue}, {wide, true, false, kBlue, kRed},
        {wide, false, true, kRed, kBlue},  {tall, false, false, kRed, kBlue},
        {tall, false, true, kBlue, kRed},  {tall, true, false, kRed, kBlue},
    };
    for (const Case& c : cases) {
        DrawItem item = Quad(c.texture, {-2, -2}, {2, 2});
        item.flip_x = c.flip_x;
        item.flip_y = c.flip_y;
        list_.world = {item};
        auto shot = Frame();
        const std::string name = std::string(c.texture == wide ? "wide" : "tall") +
                                 (c.flip_x ? " flip_x" : "") + (c.flip_y ? " flip_y" : "");
        // The quad spans -2 to 2, so -1.5 lies an eighth of the way in, far from the middle where
        // the two texels could mix.
        ExpectColor(AtWorld(*shot, {-1.5f, -1.5f}), c.at_left_bottom, name + " left/bottom");
        ExpectColor(AtWorld(*shot, {1.5f, 1.5f}), c.at_right_top, name + " right/top");
    }
}

TEST_F(EngineSdlOffscreen, RotatedSpriteTurnsWithItsCorners) {
    // Red left half, blue right half; wide enough that sampling at the edges cannot matter.
    auto halves = Solid(kRed, 16, 4);
    for (int y = 0; y < 4; ++y) {
        // Columns 8 to 15 are the right half.
        for (int x = 8; x < 16; ++x) {
            halves->SetPixel(x, y, kBlue);
        }
    }
    halves->Apply();
    DrawItem item = Quad(halves, {-2, -2}, {2, 2});
    // A quarter turn anticlockwise: the sprite's left edge now lies along the bottom.
    item.corners[0] = {2, -2};
    // Corner i still belongs to the same corner of the sprite, wherever it is placed. The left
    // edge joins corners 0 and 3, now (2, -2) and (-2, -2), which is the bottom side.
    item.corners[1] = {2, 2};
    item.corners[2] = {-2, 2};
    item.corners[3] = {-2, -2};
    for (bool flip_x : {false, true}) {
        // The flip acts along the sprite's own axes before the turn, so flip_x here swaps bottom
        // and top on the screen.
        item.flip_x = flip_x;
        list_.world = {item};
        auto shot = Frame();
        const std::string name = flip_x ? "flip_x" : "upright";
        ExpectColor(AtWorld(*shot, {0.3f, -1.2f}), flip_x ? kBlue : kRed, name + " bottom");
        ExpectColor(AtWorld(*shot, {-0.3f, 1.2f}), flip_x ? kRed : kBlue, name + " top");
    }
}

TEST_F(EngineSdlOffscreen, WorldOriginLandsWhereWorldToScreenSays) {
    list_.view = {{2.5f, -1}, 2.5f};  // 12 pixels per unit, origin off centre
    list_.world = {Quad(Solid(Color::White()), {-0.5f, -0.5f}, {0.5f, 0.5f})};
    auto shot = Frame();
    // Starts with an empty box. If nothing white is drawn, the width comes out as -1 - 80 + 1 =
    // -80 and the checks below fail.
    int min_x = kScreen.x, min_y = kScreen.y, max_x = -1, max_y = -1;
    for (int y = 0; y < kScreen.y; ++y) {
        for (int x = 0; x < kScreen.x; ++x) {
            if (At(*shot, x, y).r > 0.5f) {
                min_x = std::min(min_x, x), max_x = std::max(max_x, x);
                min_y = std::min(min_y, y), max_y = std::max(max_y, y);
            }
        }
    }
    // Here x = 40 - 2.5 * 12 = 10 and y = 30 - 1 * 12 = 18.
    const Vec2 expected = WorldToScreen(list_.view, kScreen, {0, 0});
    // The + 1 takes in the far edge of the last pixel: columns 4 to 15 have their centre at (4 +
    // 15 + 1) / 2 = 10.
    EXPECT_NEAR((min_x + max_x + 1) / 2.0f, expected.x, 1.0f);
    EXPECT_NEAR((min_y + max_y + 1) / 2.0f, expected.y, 1.0f);
    EXPECT_NEAR(max_x - min_x + 1, 12, 1);
    EXPECT_NEAR(max_y - min_y + 1, 12, 1);
}

// Tiles of a fractional number of pixels, side by side as a board lays them: each pixel is
// its tile's (the one whose edges, rounded down, hold it), none is left to the clear.
TEST_F(EngineSdlOffscreen, ScaledTilesMeetWithoutSeams) {
    const Vec2i tiles{11, 7};
    // 80 / 11 is about 7.27 and 60 / 7 about 8.57, so most tile edges fall inside a pixel.
    const float w = static_cast<float>(kScreen.x) / static_cast<float>(tiles.x);
    const float h = static_cast<float>(kScreen.y) / static_cast<float>(tiles.y);
    const auto red = Solid(kRed, 4, 4);
    const auto green = Solid(kGreen, 4, 4);
    for (int y = 0; y < tiles.y; ++y) {
        for (int x = 0; x < tiles.x; ++x) {
            const Vec2 lo{static_cast<float>(x) * w, static_cast<float>(y) * h};
            // Neighbours differ in colour, so an edge one pixel off shows up, as does a gap with
            // the black clear behind it.
            list_.overlay.push_back(
                Quad((x + y) % 2 ? green : red, lo, lo + Vec2{w, h}, /*pixels=*/true));
        }
    }
    const auto shot = Frame();
    ASSERT_TRUE(shot);
    // Finds the last tile whose rounded-down start is not past the pixel. With size 7.27, pixel 6
    // belongs to tile 0 and pixel 7 to tile 1, as floor(7.27) = 7.
    auto tile = [](int pixel, float size) {
        int k = 0;
        while (static_cast<int>(std::floor(static_cast<float>(k + 1) * size)) <= pixel) {
            ++k;
        }
        return k;
    };
    for (int py = 0; py < kScreen.y; ++py) {
        for (int px = 0; px < kScreen.x; ++px) {
            const bool odd = (tile(px, w) + tile(py, h)) % 2 != 0;
            ExpectColor(At(*shot, px, py), odd ? kGreen : kRed,
                        "pixel " + std::to_string(px) + "," + std::to_string(py));
            // Stops at the first wrong pixel instead of reporting up to 4800 of them.
            if (HasFailure()) {
                return;
            }
        }
    }
}

// A thin upright stroke (a glyph's i) drawn at a fifth of its width or less keeps its ink
// wherever it lies in its texture: scaling down skips no texel.
TEST_F(EngineSdlOffscreen, ThinStrokeShrunkFarKeepsItsInk) {
    constexpr int kWidth = 12;
    constexpr int kHeight = 40;
    // Moves the three-texel stroke through each position that fits, 0 to 9, as skipped texels
    // would show at some positions and not at others.
    for (int stroke = 0; stroke + 3 <= kWidth; ++stroke) {
        for (float drawn : {2.0f, 2.4f, 3.0f}) {
            auto glyph = std::make_shared<Texture>(kWidth, kHeight);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = stroke; x < stroke + 3; ++x) {
                    glyph->SetPixel(x, y, kRed);
                }
            }
            glyph->Apply();
            list_.overlay = {Quad(glyph, {10, 10}, {10 + drawn, 22}, /*pixels=*/true)};
            const auto shot = Frame();
            ASSERT_TRUE(shot);
            float ink = 0;
            // Takes the strongest column, with a margin around the quad, because the stroke's
            // place on the screen moves with its texel. Row 16 is halfway between 10 and 22, away
            // from the ends.
            for (int x = 9; x <= 14; ++x) {
                ink = std::max(ink, At(*shot, x, 16).r);
            }
            // At 2 pixels wide, one pixel stands for 6 texels. Averaged, the stroke gives 3 / 6 =
            // 0.5, or 0.25 in each of two pixels if split evenly, both above the limit.
            EXPECT_GT(ink, 0.15f) << "stroke at texel " << stroke << ", drawn " << drawn
                                  << " pixels wide";
        }
    }
}

TEST_F(EngineSdlOffscreen, OverlayIsInPixelsAndOverTheWorld) {
    auto tall = Solid(kRed, 1, 2);  // red bottom row, blue top row
    tall->SetPixel(0, 1, kBlue);
    tall->Apply();
    // Covers the whole screen, so green next to the overlay shows that the overlay is drawn on top
    // and ends where its pixel corners say.
    list_.world = {Quad(Solid(kGreen), {-10, -10}, {10, 10})};
    list_.overlay = {Quad(tall, {5, 4}, {15, 14}, true)};
    auto shot = Frame();
    // The overlay spans rows 4 to 14 with its middle at 9, so row 6 shows the texture's upper row
    // and row 12 its lower one.
    ExpectColor(At(*shot, 10, 6), kBlue, "overlay top half");
    ExpectColor(At(*shot, 10, 12), kRed, "overlay bottom half");
    ExpectColor(At(*shot, 3, 12), kGreen, "left of the overlay");
    ExpectColor(At(*shot, 17, 6), kGreen, "right of the overlay");
}

TEST_F(EngineSdlOffscreen, CaptureRowZeroIsTheBottomOfTheScreen) {
    list_.world = {Quad(Solid(kRed), {-10, -10}, {10, 0})};  // the lower half
    auto shot = Frame();
    // Reads the capture directly, without At, because the row order itself is being tested.
    ExpectColor(shot->GetPixel(40, 0), kRed, "bottom row");
    ExpectColor(shot->GetPixel(40, kScreen.y - 1), Color::Black(), "top row");
}

TEST_F(EngineSdlOffscreen, TintMultipliesAndAlphaBlends) {
    DrawItem tinted = Quad(Solid(Color::White()), {-3, -3}, {0, 3});
    tinted.color = {1, 0.5f, 0, 1};
    DrawItem half = Quad(nullptr, {0, -3}, {3, 3});
    half.color = {1, 1, 1, 0.5f};
    list_.world = {tinted, half};
    auto shot = Frame();
    ExpectColor(AtWorld(*shot, {-1, 0}), {1, 0.5f, 0, 1}, "tinted");
    // White at alpha 0.5 over black gives 0.5 * 1 + 0.5 * 0 = 0.5, while the result's alpha stays
    // 1: 0.5 + 0.5 * 1.
    ExpectColor(AtWorld(*shot, {1, 0}), {0.5f, 0.5f, 0.5f, 1}, "half white over black");
}

TEST_F(EngineSdlOffscreen, TextureIsReuploadedOnlyAfterApply) {
    auto texture = Solid(kRed);
    list_.world = {Quad(texture, {-1, -1}, {1, 1})};
    ExpectColor(AtWorld(*Frame(), {0, 0}), kRed, "first upload");
    texture->Fill(kBlue);
    // Fill has changed the texture's own pixels, but the frame keeps drawing the earlier upload
    // until Apply marks the new ones.
    ExpectColor(AtWorld(*Frame(), {0, 0}), kRed, "edit not applied yet");
    texture->Apply();
    ExpectColor(AtWorld(*Frame(), {0, 0}), kBlue, "applied");
}

TEST_F(EngineSdlOffscreen, RenderToTextureUsesItsOwnSizeAndKeepsAlpha) {
    DrawList list;
    list.clear = Color::Clear();
    // Half a height of 1 over 8 rows makes 4 pixels per unit, so the target shows x from -2 to 2
    // and y from -1 to 1, and the green covers columns 0 to 7 of rows 0 to 3.
    list.view = {{0, 0}, 1};
    list.world = {Quad(Solid(kGreen), {-2, -1}, {0, 0})};  // bottom-left quadrant
    auto target = platform_->RenderToTexture(list, {16, 8});
    ASSERT_TRUE(target);
    ASSERT_EQ(target->Size(), (Vec2i{16, 8}));
    ExpectColor(target->GetPixel(2, 1), kGreen, "bottom left");
    ExpectColor(target->GetPixel(13, 6), Color::Clear(), "top right stays transparent");
    // The screen is untouched by the target.
    list_.world = {Quad(Solid(kRed), {-10, -10}, {10, 10})};
    // Frame is not used here because it captures at once; the target has to be drawn between
    // Present and the capture.
    platform_->Present(list_);
    platform_->RenderToTexture(list, {16, 8});
    ExpectColor(At(*platform_->CaptureScreen(), 40, 30), kRed, "screen after a target");
}

TEST_F(EngineSdlOffscreen, FrameWrittenAsPngReadsBackTheSame) {
    list_.world = {Quad(Solid(kRed), {-1, -1}, {1, 1}), Quad(Solid(kBlue), {1, -2}, {3, 0})};
    auto shot = Frame();
    const std::string path =
        (std::filesystem::path(testing::TempDir()) / "engine_offscreen.png").string();
    std::string error;
    ASSERT_TRUE(shot->WritePng(path, &error)) << error;
    auto loaded = Texture::LoadPng(path, &error);
    ASSERT_TRUE(loaded) << error;
    // Has to hold before the bytes are compared, since memcmp reads shot->ByteSize() bytes from
    // both textures.
    ASSERT_EQ(loaded->Size(), shot->Size());
    EXPECT_EQ(0, std::memcmp(loaded->Data(), shot->Data(), shot->ByteSize()));
}

// A plain TEST, since the fixture would first create a working platform. One side of 0 is enough
// for a null result with a message.
TEST(EngineSdl, OffscreenRejectsAnEmptySize) {
    std::string error;
    EXPECT_EQ(CreateSdlOffscreenPlatform({0, 10}, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace engine

/*
 * Loads the default font at several sizes, renders short strings into textures and judges the
 * result by its pixels. A pixel counts as ink when its alpha is above one half, and row 0 of a
 * texture is the bottom, so the first line of text lies in the highest rows. Expected sizes come
 * from the font's own Measure and LineHeight rather than from fixed numbers, which keeps the tests
 * independent of the font's exact shapes. Failed loads must give null and a message.
 */
#include "engine/gfx/font.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Returns how many pixels are inked. If `seen` is given it ends up with the last inked pixel in
// scan order, and stays untouched when there is no ink, so check the count before trusting the
// colour.
int CountInked(const Texture& t, Color* seen = nullptr) {
    int inked = 0;
    for (int y = 0; y < t.Height(); ++y) {
        for (int x = 0; x < t.Width(); ++x) {
            const Color c = t.GetPixel(x, y);
            if (c.a > 0.5f) {
                ++inked;
                if (seen) {
                    *seen = c;
                }
            }
        }
    }
    return inked;
}

TEST(EngineGfx, FontRendersTintedTextOfTheMeasuredSize) {
    std::string error;
    auto font = Font::Load(Font::DefaultPath(), 24, &error);
    ASSERT_TRUE(font) << error;
    const Vec2i size = font->Measure("Hello");
    auto text = font->Render("Hello", Color{1, 0, 0, 1});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Size(), size);
    EXPECT_GT(size.x, 24);
    EXPECT_GE(font->LineHeight(), 24);
    Color ink;
    EXPECT_GT(CountInked(*text, &ink), 20);
    // The ink must carry the tint at full strength, even on a pixel that is partly transparent.
    EXPECT_FLOAT_EQ(ink.r, 1);
    EXPECT_FLOAT_EQ(ink.g, 0);
}

TEST(EngineGfx, FontKeepsGlyphsUpright) {
    // "T" has its bar at the top: with row 0 at the bottom the upper rows hold more ink.
    std::string error;
    auto font = Font::Load(Font::DefaultPath(), 32, &error);
    ASSERT_TRUE(font) << error;
    auto t = font->Render("T", Color::White());
    // With an odd height the middle row goes to the top half: of 39 rows, 0 to 18 are bottom and
    // 19 to 38 are top.
    int top = 0, bottom = 0;
    for (int y = 0; y < t->Height(); ++y) {
        for (int x = 0; x < t->Width(); ++x) {
            (y >= t->Height() / 2 ? top : bottom) += t->GetPixel(x, y).a > 0.5f;
        }
    }
    EXPECT_GT(top, bottom);
}

TEST(EngineGfx, FontEmptyTextAndWrapping) {
    std::string error;
    auto font = Font::Load(Font::DefaultPath(), 16, &error);
    ASSERT_TRUE(font) << error;
    // Empty text still yields a texture object, of width 0, not null.
    auto empty = font->Render("", Color::White());
    EXPECT_EQ(empty->Width(), 0);
    // A wrap width of 0 still breaks at the newline. Two pixels of slack are left on the height.
    auto two_lines = font->RenderWrapped("one\ntwo", Color::White(), 0);
    EXPECT_GE(two_lines->Height(), 2 * font->LineHeight() - 2);
}

TEST(EngineGfx, FontWrappedLinesLineUpLeftCentredOrRight) {
    std::string error;
    auto font = Font::Load(Font::DefaultPath(), 16, &error);
    ASSERT_TRUE(font) << error;
    const int wide = font->Measure("some much wider line").x;
    const int short_line = font->Measure("ab").x;
    struct Case {
        Font::Lines lines;
        // The short line's free space is wide - short_line: none of it goes before the text on the
        // left, half when centred, all of it on the right.
        int first_ink;  // of the short first line
    } cases[] = {
        {Font::Lines::Left, 0},
        {Font::Lines::Centre, (wide - short_line) / 2},
        {Font::Lines::Right, wide - short_line},
    };
    for (const Case& c : cases) {
        auto t = font->RenderWrapped("ab\nsome much wider line", Color::White(), 400, c.lines);
        // As wide as the widest line, not as the wrap width.
        EXPECT_NEAR(t->Width(), wide, 4);
        // Stays -1 if no ink is found, which also ends the column loop at the first hit.
        int first = -1;
        for (int x = 0; x < t->Width() && first < 0; ++x) {
            // These are the rows of the first line, at the top of the texture; the wide line below
            // would otherwise give ink near column 0 in each case.
            for (int y = t->Height() - font->LineHeight(); y < t->Height(); ++y) {
                if (t->GetPixel(x, y).a > 0.5f) {
                    first = x;
                    break;
                }
            }
        }
        EXPECT_NEAR(first, c.first_ink, 4) << static_cast<int>(c.lines);
    }
}

TEST(EngineGfx, FontLoadFailsCleanly) {
    std::string error;
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf", 12, &error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    // Cleared so that the message checked below must come from the second load, the one with size
    // 0.
    error.clear();
    EXPECT_EQ(Font::Load(Font::DefaultPath(), 0, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace engine

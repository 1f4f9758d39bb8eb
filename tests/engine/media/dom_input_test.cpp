// What the browser backend makes of the page's events: plain translation, tested natively.
#include "engine/platform/web/dom_input.h"

#include <gtest/gtest.h>

#include "engine/core/keys.h"

namespace engine {
namespace {

using Kind = InputEvent::Kind;

// The key string decides the result, except on the keypad, where the code does: "Enter" gives
// kReturn or kKeypadEnter depending on whether the code is NumpadEnter, and NumpadDecimal is the
// period key even where the layout prints a comma. A single UTF-8 character becomes its code
// point, so C3 B6 gives (0x03 << 6) | 0x36 = 0xF6, and an upper-case letter is folded to its
// lower-case key.
TEST(EngineWeb, KeysAreNamedKeysTheKeypadByItsCodeAndCharactersByCodePoint) {
    const struct {
        const char* key;
        const char* code;
        // Zero stands for no key: modifiers, dead and composing keys, unlisted names, an empty
        // string, two characters at once and a truncated UTF-8 sequence all end there.
        int32_t expected;
    } cases[] = {
        {"Escape", "Escape", keys::kEscape},
        {"Enter", "Enter", keys::kReturn},
        {"Enter", "NumpadEnter", keys::kKeypadEnter},
        {"Backspace", "Backspace", keys::kBackspace},
        {"Delete", "Delete", keys::kDelete},
        {"Tab", "Tab", keys::kTab},
        {"ArrowLeft", "ArrowLeft", keys::kLeft},
        {"ArrowRight", "ArrowRight", keys::kRight},
        {"ArrowUp", "ArrowUp", keys::kUp},
        {"ArrowDown", "ArrowDown", keys::kDown},
        {"Home", "Home", keys::kHome},
        {"End", "End", keys::kEnd},
        {"5", "Numpad5", 0x4000005D},  // the keypad's 5, not the digit
        {"Clear", "Numpad5", 0x4000005D},
        {"/", "NumpadDivide", keys::kKeypadDivide},
        {",", "NumpadDecimal", keys::kKeypadPeriod},
        {"F1", "F1", 0x4000003A},
        {"F12", "F12", 0x40000045},
        {"i", "KeyI", keys::Letter('i')},
        {"I", "KeyI", keys::Letter('i')},  // Shift held: still the letter's key
        {"7", "Digit7", '7'},
        {" ", "Space", keys::kSpace},
        {"\xC3\xB6", "Semicolon", 0xF6},   // ö
        {"\xE2\x82\xAC", "KeyE", 0x20AC},  // €
        {"Shift", "ShiftLeft", 0},
        {"Control", "ControlLeft", 0},
        {"Dead", "BracketLeft", 0},
        {"Unidentified", "", 0},  // a phone's keyboard composing
        {"Process", "KeyA", 0},
        {"F13", "F13", 0},
        {"Fn", "Fn", 0},
        {"", "", 0},
        {"ab", "KeyA", 0},
        {"\xC3", "KeyA", 0},  // cut short
    };
    for (const auto& c : cases) {
        // The trace names the failing pair, since the assertion alone shows just two numbers.
        SCOPED_TRACE(std::string(c.key) + " / " + c.code);
        EXPECT_EQ(KeyFromDom(c.key, c.code), c.expected);
    }
}

// The second argument is the shortcut flag, and it silences even a printable key.
TEST(EngineWeb, AKeyTypesItsCharacterUnlessItIsNamedOrAShortcut) {
    EXPECT_EQ(TextFromDom("a", false), "a");
    EXPECT_EQ(TextFromDom("A", false), "A");
    EXPECT_EQ(TextFromDom(" ", false), " ");
    EXPECT_EQ(TextFromDom("\xC3\xB6", false), "\xC3\xB6");
    EXPECT_EQ(TextFromDom("a", true), "");  // Ctrl+A selects, it types nothing
    // A named key arrives as a word of several characters, which must not be typed out as text.
    EXPECT_EQ(TextFromDom("Enter", false), "");
    EXPECT_EQ(TextFromDom("Backspace", false), "");
    EXPECT_EQ(TextFromDom("Unidentified", false), "");
    // Tab and 0x7F are one byte long like a letter, so length alone does not make a key printable;
    // control characters have to be refused as well.
    EXPECT_EQ(TextFromDom("\t", false), "");
    EXPECT_EQ(TextFromDom("\x7f", false), "");
}

// The page counts downward scrolling as positive, so the sign is turned round. One step is 100
// pixels (mode 0), 3 lines (mode 1) or 1 page (mode 2): 6 lines give -6 / 3 = -2.
TEST(EngineWeb, TheWheelGivesOneStepPerNotchAwayFromTheUserWhateverTheUnit) {
    EXPECT_FLOAT_EQ(WheelFromDom(-100, 0), 1);  // pixels: scrolled up, away from the user
    EXPECT_FLOAT_EQ(WheelFromDom(100, 0), -1);
    EXPECT_FLOAT_EQ(WheelFromDom(-3, 1), 1);  // lines
    EXPECT_FLOAT_EQ(WheelFromDom(6, 1), -2);
    EXPECT_FLOAT_EQ(WheelFromDom(-1, 2), 1);  // pages
    EXPECT_FLOAT_EQ(WheelFromDom(0, 0), 0);
}

TEST(EngineWeb, PointersAreInCanvasPixelsTheMouseIsZeroAndTouchesCountFromOne) {
    // CSS coordinates are multiplied by the device ratio: 100 * 2.625 = 262.5 and 40 * 2.625 =
    // 105. The browser's id 7 is dropped, because the mouse is pointer 0 whatever id it came with.
    const InputEvent mouse = PointerFromDom(Kind::PointerDown, false, 7, {100, 40}, 2.625);
    EXPECT_EQ(mouse.kind, Kind::PointerDown);
    EXPECT_FALSE(mouse.is_touch);
    EXPECT_EQ(mouse.pointer_id, 0);
    EXPECT_FLOAT_EQ(mouse.position.x, 262.5f);
    EXPECT_FLOAT_EQ(mouse.position.y, 105.0f);

    // Touch ids are shifted up by one, so browser ids 0 and 1 become 1 and 2.
    const InputEvent first = PointerFromDom(Kind::PointerMove, true, 0, {10, 20}, 2);
    const InputEvent second = PointerFromDom(Kind::PointerUp, true, 1, {10, 20}, 2);
    EXPECT_TRUE(first.is_touch);
    EXPECT_EQ(first.pointer_id, 1);  // never the mouse's 0
    EXPECT_EQ(second.pointer_id, 2);
    EXPECT_EQ(second.kind, Kind::PointerUp);
    EXPECT_FLOAT_EQ(first.position.x, 20);
    EXPECT_FLOAT_EQ(first.position.y, 40);

    // Multiplying by a ratio of 0 would put each touch at the origin.
    const InputEvent no_ratio = PointerFromDom(Kind::PointerDown, true, 0, {10, 20}, 0);
    EXPECT_FLOAT_EQ(no_ratio.position.x, 10);  // an unknown ratio counts as 1
}

// Each side is the CSS length times the ratio, rounded to the nearest pixel and held to at least
// 1: 412 * 2.625 = 1081.5 gives 1082, and -5 gives 1. A ratio of 0 is taken as 1, so 200x100 stays
// as it is.
TEST(EngineWeb, TheCanvasHasTheDevicesPixelsOfItsCssBox) {
    const struct {
        double w, h, ratio;
        Vec2i expected;
    } cases[] = {
        {412, 732, 2.625, {1082, 1922}},  // a phone, portrait
        {732, 412, 2.625, {1922, 1082}},  // turned
        {1280, 720, 1, {1280, 720}},
        {100.4, 50.6, 1, {100, 51}},
        {0, 0, 3, {1, 1}},  // a hidden canvas still has a pixel
        {-5, 10, 1, {1, 10}},
        {200, 100, 0, {200, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " @" +
                     std::to_string(c.ratio));
        EXPECT_EQ(CanvasPixels(c.w, c.h, c.ratio), c.expected);
    }
}

}  // namespace
}  // namespace engine

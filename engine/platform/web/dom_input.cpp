/*
 * Turns the browser's key, wheel, pointer and size values into the engine's own. KeyFromDom and
 * TextFromDom both rely on SingleCodePoint to tell a typed character from a key name such as
 * "Enter". PointerFromDom and CanvasPixels scale CSS units by the same ratio rule, so positions
 * match the canvas's pixels. No state is kept between calls.
 */
#include "engine/platform/web/dom_input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "engine/core/keys.h"

namespace engine {

namespace {

// Marks a scancode so that it is not taken for a character: a bare 73 for Insert would be the
// letter I.
constexpr int32_t Scancode(int32_t code) {
    return code | keys::kNotCharacter;
}

constexpr std::pair<std::string_view, int32_t> kNamed[] = {
    {"Backspace", keys::kBackspace}, {"Tab", keys::kTab},
    {"Enter", keys::kReturn},        {"Escape", keys::kEscape},
    {"Esc", keys::kEscape},          {"Delete", keys::kDelete},
    {"Insert", Scancode(73)},        {"Home", keys::kHome},
    {"PageUp", Scancode(75)},        {"End", keys::kEnd},
    {"PageDown", Scancode(78)},      {"ArrowRight", keys::kRight},
    {"ArrowLeft", keys::kLeft},      {"ArrowDown", keys::kDown},
    {"ArrowUp", keys::kUp},
};

// The keypad by KeyboardEvent.code, whatever Num Lock makes its key.
constexpr std::pair<std::string_view, int32_t> kKeypad[] = {
    {"NumpadDivide", keys::kKeypadDivide},
    {"NumpadMultiply", Scancode(85)},
    {"NumpadSubtract", Scancode(86)},
    {"NumpadAdd", Scancode(87)},
    {"NumpadEnter", keys::kKeypadEnter},
    {"Numpad1", Scancode(89)},
    {"Numpad2", Scancode(90)},
    {"Numpad3", Scancode(91)},
    {"Numpad4", Scancode(92)},
    {"Numpad5", Scancode(93)},
    {"Numpad6", Scancode(94)},
    {"Numpad7", Scancode(95)},
    {"Numpad8", Scancode(96)},
    {"Numpad9", Scancode(97)},
    {"Numpad0", Scancode(98)},
    {"NumpadDecimal", keys::kKeypadPeriod},
};

// Returns 0 for no match, so a table must not map a name to 0.
int32_t Lookup(std::string_view name, const auto& table) {
    for (const auto& [n, key] : table) {
        if (n == name) {
            return key;
        }
    }
    return 0;
}

// The one code point `text` holds, or -1 when it holds none or more than one.
int32_t SingleCodePoint(std::string_view text) {
    if (text.empty()) {
        return -1;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte's high bits give the sequence length. Four is also the fallback for malformed
    // bytes, hence the separate check of its pattern below.
    const size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : 4;
    if (text.size() != length || (length == 4 && lead >> 3 != 0x1E)) {
        return -1;
    }
    // Keeps the lead byte's payload bits, and each following byte adds six: C3 A9 gives 3, then 3
    // * 64 + 41 = 233, which is é.
    int32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if (next >> 6 != 0x2) {
            return -1;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    return cp;
}

}  // namespace

int32_t KeyFromDom(std::string_view key, std::string_view code) {
    // The keypad goes first because its key text changes with Num Lock ("1" or "End") while the
    // code stays the same.
    if (const int32_t pad = Lookup(code, kKeypad)) {
        return pad;
    }
    if (const int32_t named = Lookup(key, kNamed)) {
        return named;
    }
    // A lone "F" is the letter and is left to the code below. "F12" gives 58 + 11 = 69; "F13"
    // fails the range check and ends as 0.
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        int n = 0;
        const auto [end, error] = std::from_chars(key.data() + 1, key.data() + key.size(), n);
        if (error == std::errc() && end == key.data() + key.size() && n >= 1 && n <= 12) {
            return Scancode(58 + n - 1);  // F1 is scancode 58
        }
    }
    const int32_t cp = SingleCodePoint(key);
    if (cp < 0) {
        return 0;
    }
    return cp < 0x80 ? keys::Letter(static_cast<char>(cp)) : cp;
}

std::string TextFromDom(std::string_view key, bool ctrl_or_meta) {
    const int32_t cp = SingleCodePoint(key);
    // The -1 for named keys is also below 0x20, so "Enter" yields no text, and neither do control
    // characters or shortcuts.
    if (ctrl_or_meta || cp < 0x20 || cp == 0x7F) {
        return {};
    }
    return std::string(key);
}

float WheelFromDom(double delta_y, int delta_mode) {
    // Browsers give about 100 pixels or 3 lines for one notch of a mouse wheel.
    const double per_notch = delta_mode == 0 ? 100.0 : delta_mode == 1 ? 3.0 : 1.0;
    // The DOM counts scrolling down as positive and the engine gets the opposite sign: 100 pixels
    // down give -1, 6 lines up give 2.
    return static_cast<float>(-delta_y / per_notch);
}

InputEvent PointerFromDom(InputEvent::Kind kind, bool touch, int64_t identifier, Vec2 css,
                          double pixel_ratio) {
    InputEvent e;
    e.kind = kind;
    e.is_touch = touch;
    // The mouse is pointer 0, so touches move up by one: touch 0 becomes 1.
    e.pointer_id = touch ? identifier + 1 : 0;
    const auto ratio = static_cast<float>(pixel_ratio > 0 ? pixel_ratio : 1.0);
    e.position = {css.x * ratio, css.y * ratio};
    return e;
}

Vec2i CanvasPixels(double css_width, double css_height, double pixel_ratio) {
    const double ratio = pixel_ratio > 0 ? pixel_ratio : 1.0;
    const auto round = [&](double css) {
        // A collapsed or negative size still gives 1 pixel; 300.5 at ratio 1.5 is 450.75, rounded
        // to 451.
        return std::max(1, static_cast<int>(std::lround(std::max(css, 0.0) * ratio)));
    };
    return {round(css_width), round(css_height)};
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/input_event.h"

namespace engine {

// What a browser reports, turned into our input events. Plain code, so it is tested natively.

// KeyboardEvent.key and .code to our key code (SDL keycode values): named keys, the keypad by
// its code, a typed character by its code point (letters lower case). 0 for keys the game has
// no use for: modifiers, dead keys, "Unidentified" (a phone's keyboard composing text).
int32_t KeyFromDom(std::string_view key, std::string_view code);

// The text a keydown types: its key when that is one character and neither Ctrl nor Meta is
// held (those are shortcuts), else nothing.
std::string TextFromDom(std::string_view key, bool ctrl_or_meta);

// WheelEvent.deltaY in its deltaMode (0 pixels, 1 lines, 2 pages) to wheel steps as a mouse
// notch gives them: + away from the user, where the browser's delta is + towards them.
float WheelFromDom(double delta_y, int delta_mode);

// A pointer at CSS pixel `css` of the canvas, in the canvas's own pixels (`pixel_ratio` of
// them per CSS pixel). The mouse is pointer 0; touch `identifier` becomes identifier + 1.
InputEvent PointerFromDom(InputEvent::Kind kind, bool touch, int64_t identifier, Vec2 css,
                          double pixel_ratio);

// The canvas's size in its own pixels for a CSS size and the device's pixel ratio: rounded,
// never below one pixel.
Vec2i CanvasPixels(double css_width, double css_height, double pixel_ratio);

}  // namespace engine

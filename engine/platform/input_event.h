#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace engine {

// Raw events a backend delivers; the input system turns them into per-frame state.
// Positions are screen pixels (origin top left). The mouse is pointer id 0; touches use
// their finger id + 1.
struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, Wheel, KeyDown, Text, Resize, Quit };
    Kind kind = Kind::Quit;
    int64_t pointer_id = 0;
    bool is_touch = false;
    Vec2 position;     // pointer position, or the new size for Resize
    float wheel = 0;   // + away from the user
    int32_t key = 0;   // SDL keycode values (SDLK_*); letters are lower-case ASCII
    std::string text;  // UTF-8 text for Text events
    // KeyDown: Ctrl (or the command key) was held.
    bool ctrl = false;
};

}  // namespace engine

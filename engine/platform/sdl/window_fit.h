#pragma once

#include <optional>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// Where a window opens, in screen points, as SDL_CreateWindow takes it: x and y place the top
// left of the window with its frame (title bar and borders), w and h are the size of what it
// shows. Pure arithmetic, so it is tested without a display.

// What the window manager is taken to put around a window before it can tell.
struct WindowFrame {
    int left = 8;
    int top = 48;
    int right = 8;
    int bottom = 8;
};

// A window of `preferred` size on `usable`: shrunk, keeping its shape, until it fits there with
// its frame, and centred.
RectI FitWindow(Vec2i preferred, RectI usable, WindowFrame frame = {});

// The display on which a remembered window can be used again: the first whose usable area
// holds enough of the window's top edge to take hold of it. None when it is off every one.
std::optional<size_t> DisplayHolding(RectI window, const std::vector<RectI>& usable);

// A remembered window made no larger than `usable` allows with its frame and moved onto it as
// far as needed.
RectI KeepOnDisplay(RectI window, RectI usable, WindowFrame frame = {});

}  // namespace engine

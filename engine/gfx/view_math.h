#pragma once

#include "engine/core/math.h"
#include "engine/gfx/draw_list.h"

namespace engine {

// The one orthographic mapping shared by cameras and renderers. The screen's height covers
// 2 * half_height world units, its width follows the aspect; world +y is screen up.
// Screen pixels have their origin at the top left, +y down.

// Screen pixels per world unit (0 for a degenerate view or screen).
float PixelsPerUnit(const View& view, Vec2i screen);
Vec2 WorldToScreen(const View& view, Vec2i screen, Vec2 world);
// Inverse of WorldToScreen; a degenerate view maps everything to its centre.
Vec2 ScreenToWorld(const View& view, Vec2i screen, Vec2 screen_px);
// The world rectangle the screen shows.
Rect VisibleWorld(const View& view, Vec2i screen);

}  // namespace engine

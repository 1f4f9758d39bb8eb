/*
 * Maps points between world units and screen pixels. Both directions take their scale from
 * PixelsPerUnit, and VisibleWorld maps two screen corners back through ScreenToWorld.
 */
#include "engine/gfx/view_math.h"

namespace engine {

float PixelsPerUnit(const View& view, Vec2i screen) {
    if (view.half_height <= 0 || screen.y <= 0) {
        return 0;
    }
    // A screen 1920 pixels high with a half_height of 10 gives 1920 / 20 = 96.
    return static_cast<float>(screen.y) / (2 * view.half_height);
}

Vec2 WorldToScreen(const View& view, Vec2i screen, Vec2 world) {
    const float ppu = PixelsPerUnit(view, screen);
    return {screen.x * 0.5f + (world.x - view.center.x) * ppu,
            screen.y * 0.5f - (world.y - view.center.y) * ppu};
}

Vec2 ScreenToWorld(const View& view, Vec2i screen, Vec2 screen_px) {
    const float ppu = PixelsPerUnit(view, screen);
    // Without this the divisions below would be by zero.
    if (ppu == 0) {
        return view.center;
    }
    return {view.center.x + (screen_px.x - screen.x * 0.5f) / ppu,
            view.center.y - (screen_px.y - screen.y * 0.5f) / ppu};
}

Rect VisibleWorld(const View& view, Vec2i screen) {
    // Screen y grows downwards, so the bottom left corner holds the lowest world coordinates.
    const Vec2 lo = ScreenToWorld(view, screen, {0, static_cast<float>(screen.y)});
    const Vec2 hi = ScreenToWorld(view, screen, {static_cast<float>(screen.x), 0});
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace engine

/*
 * Places a window with plain rectangle arithmetic. DisplayHolding finds the display for a
 * remembered window and KeepOnDisplay pulls it onto that display, while FitWindow computes a new
 * centred one. Both sizing functions take their limit from Room, which is at least 1x1.
 */
#include "engine/platform/sdl/window_fit.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The largest size a window may show on `usable` with its frame.
Vec2i Room(RectI usable, WindowFrame frame) {
    return {std::max(1, usable.w - frame.left - frame.right),
            std::max(1, usable.h - frame.top - frame.bottom)};
}

}  // namespace

RectI FitWindow(Vec2i preferred, RectI usable, WindowFrame frame) {
    const Vec2i room = Room(usable, frame);
    const Vec2i size{std::max(1, preferred.x), std::max(1, preferred.y)};
    // The tighter axis sets one scale for both, and 1.0 stops enlarging: 1280x720 on 656x416 with
    // the default frame has room for 640x360, so the share is 0.5.
    const double share =
        std::min({1.0, static_cast<double>(room.x) / size.x, static_cast<double>(room.y) / size.y});
    const int w = std::max(1, static_cast<int>(std::floor(size.x * share)));
    const int h = std::max(1, static_cast<int>(std::floor(size.y * share)));
    const int outer_w = w + frame.left + frame.right;
    const int outer_h = h + frame.top + frame.bottom;
    return {usable.x + std::max(0, usable.w - outer_w) / 2,
            usable.y + std::max(0, usable.h - outer_h) / 2, w, h};
}

std::optional<size_t> DisplayHolding(RectI window, const std::vector<RectI>& usable) {
    // The title bar's strip, and enough of it to grab.
    constexpr int kGrip = 32;
    for (size_t i = 0; i < usable.size(); ++i) {
        const RectI& d = usable[i];
        const int across = std::min(window.x + window.w, d.x + d.w) - std::max(window.x, d.x);
        const int down = std::min(window.y + kGrip, d.y + d.h) - std::max(window.y, d.y);
        // Needs 96 points across, or the full width of a narrower window, and 16 of the top 32
        // rows: at y = -16 on a display starting at 0 it passes, at -17 not.
        if (across >= std::min(window.w, 3 * kGrip) && down >= kGrip / 2)
            return i;
    }
    return std::nullopt;
}

RectI KeepOnDisplay(RectI window, RectI usable, WindowFrame frame) {
    const Vec2i room = Room(usable, frame);
    const int w = std::clamp(window.w, 1, room.x);
    const int h = std::clamp(window.h, 1, room.y);
    const int right = usable.x + usable.w - (w + frame.left + frame.right);
    const int bottom = usable.y + usable.h - (h + frame.top + frame.bottom);
    // On a display too small for the frame, right falls below usable.x; the max keeps clamp's
    // bounds in order and the top left corner visible.
    return {std::clamp(window.x, usable.x, std::max(usable.x, right)),
            std::clamp(window.y, usable.y, std::max(usable.y, bottom)), w, h};
}

}  // namespace engine

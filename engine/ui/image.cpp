/*
 * Draws a sprite or, without a usable texture, a plain fill, tinted by a Selectable on the same
 * object.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_painter.h"

namespace engine {

namespace {
Rect FitAspect(Rect r, const Sprite& sprite) {
    // Guards the divisions below; an empty sprite or rect is returned unfitted.
    if (sprite.region.w <= 0 || sprite.region.h <= 0 || r.w <= 0 || r.h <= 0) {
        return r;
    }
    const float aspect = static_cast<float>(sprite.region.w) / static_cast<float>(sprite.region.h);
    // The tighter side decides: a 200x100 sprite in a 100x100 rect gets w 100, h 50, and is
    // centred 25 down.
    const float w = std::min(r.w, r.h * aspect);
    const float h = w / aspect;
    return {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
}
}  // namespace

void Image::Draw(UiPainter& painter) const {
    Color c = color;
    if (const auto* selectable = GetGameObject().GetComponent<Selectable>()) {
        c = c * selectable->StateTint();
    }
    const Rect r = CanvasRect();
    // Taken from the full rect, so a fitted sprite still turns about the control's pivot.
    const Vec2 pivot_point = PivotPoint();
    const float degrees = GetTransform().Rotation();
    const Sprite* shown = wide_sprite && LaidOutWide() ? wide_sprite.get() : sprite.get();
    if (shown != nullptr && shown->texture) {
        painter.DrawSprite(preserve_aspect ? FitAspect(r, *shown) : r, *shown, c, degrees,
                           pivot_point);
    } else {
        painter.Fill(r, c, degrees, pivot_point);
    }
}

}  // namespace engine

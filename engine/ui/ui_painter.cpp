/*
 * Appends one DrawItem per drawn shape to the caller's vector, so call order is item order. Fill
 * and DrawSprite share Quad, which works in canvas units and scales at the end, while
 * DrawTexturePixels takes screen pixels and skips the scale.
 */
#include "engine/ui/ui_painter.h"

#include <cmath>

#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"

namespace engine {

void UiPainter::Fill(Rect r, Color c, float degrees, Vec2 pivot) {
    if (c.a <= 0) {
        return;
    }
    Quad(r, nullptr, {}, c, degrees, pivot);
}

void UiPainter::DrawSprite(Rect r, const Sprite& sprite, Color c, float degrees, Vec2 pivot) {
    Quad(r, sprite.texture, sprite.region, c, degrees, pivot);
}

void UiPainter::DrawTexturePixels(Vec2 top_left, const std::shared_ptr<Texture>& texture, Color c) {
    if (!texture) {
        return;
    }
    const float w = static_cast<float>(texture->Width());
    const float h = static_cast<float>(texture->Height());
    DrawItem item;
    item.texture = texture;
    item.src = {0, 0, texture->Width(), texture->Height()};
    // Snap to whole pixels so text stays crisp.
    const Vec2 tl{std::round(top_left.x), std::round(top_left.y)};
    // Same corner order as in Quad. A 10 x 4 texture at (2.4, 3.6) snaps to (2, 4), giving bl (2,
    // 8) and tr (12, 4).
    item.corners[0] = {tl.x, tl.y + h};
    item.corners[1] = {tl.x + w, tl.y + h};
    item.corners[2] = {tl.x + w, tl.y};
    item.corners[3] = tl;
    item.color = c;
    out_.push_back(std::move(item));
}

void UiPainter::Quad(Rect r, std::shared_ptr<Texture> texture, RectI src, Color c, float degrees,
                     Vec2 pivot) {
    // bl, br, tr, tl with +y down on screen.
    Vec2 corners[4] = {{r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}, {r.x, r.y}};
    if (degrees != 0) {
        const float radians = degrees * 3.14159265f / 180.0f;
        const float cs = std::cos(radians);
        const float sn = std::sin(radians);
        for (Vec2& p : corners) {
            // With 90 degrees, d = (1, 0) becomes (0, -1): a point right of the pivot ends up
            // above it.
            const Vec2 d = p - pivot;
            // Counter-clockwise on a screen whose y points down.
            p = pivot + Vec2{d.x * cs + d.y * sn, -d.x * sn + d.y * cs};
        }
    }
    DrawItem item;
    item.texture = std::move(texture);
    item.src = src;
    for (int i = 0; i < 4; ++i) {
        // Scaling comes after the turn because the pivot is in canvas units.
        item.corners[i] = corners[i] * scale_;
    }
    item.color = c;
    out_.push_back(std::move(item));
}

}  // namespace engine

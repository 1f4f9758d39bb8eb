/*
 * Makes sprites from a texture region and derives their size and corners in world units.
 * LocalCorners builds on WorldSize, so both follow the fields as they are at the time of the call.
 */
#include "engine/gfx/sprite.h"

#include <utility>

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, RectI region, Vec2 pivot,
                                       float pixels_per_unit) {
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::move(texture);
    sprite->region = region;
    sprite->pivot = pivot;
    sprite->pixels_per_unit = pixels_per_unit;
    return sprite;
}

std::shared_ptr<Sprite> Sprite::Whole(std::shared_ptr<Texture> texture, float pixels_per_unit) {
    // The size is read before the texture is moved away; a null texture gives an empty region.
    RectI region{0, 0, texture ? texture->Width() : 0, texture ? texture->Height() : 0};
    return Create(std::move(texture), region, {0.5f, 0.5f}, pixels_per_unit);
}

Vec2 Sprite::WorldSize() const {
    // Avoids dividing by zero; LocalCorners then puts all corners at the origin.
    if (pixels_per_unit <= 0) {
        return {};
    }
    return Vec2(static_cast<float>(region.w), static_cast<float>(region.h)) / pixels_per_unit;
}

void Sprite::LocalCorners(Vec2 out[4]) const {
    const Vec2 size = WorldSize();
    // A 200 x 100 region at 100 pixels per unit with a centred pivot runs from (-1, -0.5) to (1,
    // 0.5).
    const Vec2 lo{-pivot.x * size.x, -pivot.y * size.y};
    const Vec2 hi = lo + size;
    out[0] = lo;
    out[1] = {hi.x, lo.y};
    out[2] = hi;
    out[3] = {lo.x, hi.y};
}

}  // namespace engine

#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/gfx/texture.h"

namespace engine {

// A region of a texture drawn as a quad of WorldSize() units. `region` is in texture pixel
// coordinates (bottom-left origin); `pivot` is normalised over the region, (0, 0) = its
// bottom-left corner, and is the point placed at the owner's position.
struct Sprite {
    std::shared_ptr<Texture> texture;
    RectI region;
    Vec2 pivot{0.5f, 0.5f};
    float pixels_per_unit = 100;
    std::string name;

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, RectI region,
                                          Vec2 pivot = {0.5f, 0.5f}, float pixels_per_unit = 100);
    // The whole texture, centred.
    static std::shared_ptr<Sprite> Whole(std::shared_ptr<Texture> texture,
                                         float pixels_per_unit = 100);

    Vec2 WorldSize() const;
    // Corners bl, br, tr, tl in the sprite's local units with the pivot at (0, 0).
    void LocalCorners(Vec2 out[4]) const;
};

}  // namespace engine

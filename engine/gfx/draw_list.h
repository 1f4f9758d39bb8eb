#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/color.h"

namespace engine {

class Texture;

// One textured (or, with no texture, solid) quad. The producer (the scene's sprite renderers
// and UI controls) has already sorted the items: a renderer draws them in list order.
struct DrawItem {
    std::shared_ptr<Texture> texture;  // null: a solid quad in `color`
    RectI src;                         // texel region of `texture`, in texture pixel coordinates
    // Corners in the list's space, in the order bottom-left, bottom-right, top-right, top-left
    // (as the sprite sees them before any flip). Rotation and scale are already applied.
    Vec2 corners[4];
    Color color = Color::White();  // multiplies the texels
    bool flip_x = false;
    bool flip_y = false;
};

// An orthographic view: `center` in world units, `half_height` = the camera's orthographic
// size (half the visible world height); the visible width follows the viewport's aspect.
struct View {
    Vec2 center;
    float half_height = 5;
};

// Everything one frame draws: world items through `view`, then screen-space overlay items
// whose corners are in pixels (origin top left, +y down).
struct DrawList {
    Color clear = Color::Black();
    View view;
    std::vector<DrawItem> world;
    std::vector<DrawItem> overlay;
};

}  // namespace engine

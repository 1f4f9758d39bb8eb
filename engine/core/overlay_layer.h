#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/draw_list.h"

namespace engine {

class InputState;

// A screen-space layer drawn over the world (a UI canvas). Layers see each frame's input
// before anything else, top layer first, and mark the presses they take as consumed.
class OverlayLayer {
  public:
    virtual ~OverlayLayer() = default;
    // Higher is drawn later (on top) and gets input first.
    virtual int OverlayOrder() const = 0;
    virtual void HandleInput(InputState& input, Vec2i screen) = 0;
    // Appends items whose corners are screen pixels.
    virtual void DrawOverlay(std::vector<DrawItem>& out, Vec2i screen) = 0;
};

}  // namespace engine

#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/gfx/color.h"
#include "engine/ui/image.h"

// Makes a set of images flicker together: every fixed step each takes the alpha
//   muliplier x (sin(t x frequency) + cos(t x frequency) + 1) / 2
// with t the game time since start, keeping its red, green and blue. With `muliplier` 1 the
// alpha swings from about -0.207 to 1.207; the drawing clamps it.
class FlickeringLights : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Image>> lights;
    // Radians per second.
    float frequency = 1;
    // Peak alpha scale (the field's spelling is kept as the scene knows it).
    float muliplier = 1;

    // The alpha at `seconds` since start.
    float AlphaAt(double seconds) const;

  protected:
    void FixedUpdate() override;

  private:
    engine::Color col;
};

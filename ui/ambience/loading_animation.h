#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

// Spins the waiting indicator about its own forward axis, `speed` degrees per second of
// fixed steps (positive turns counter-clockwise).
class LoadingAnimation : public engine::Component {
  public:
    float speed = 6;

  protected:
    void FixedUpdate() override;

  private:
    // Our transforms turn about z only, which is this axis.
    engine::Vec3 axis{0, 0, 1};
};

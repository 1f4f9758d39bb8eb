#pragma once

#include "engine/core/component.h"
#include "engine/core/light.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

// Drifts a cloud sideways across the sky and starts it over past the end of its run. While the
// cloud is within one unit of x = 0, where the moon stands, the moon's light is dimmed in
// proportion to the cloud's distance from it (dark when the cloud is centred on it).
//
// Positions are the object's world x; put the moon at x = 0 of the same frame.
class CloudMove : public engine::Component {
  public:
    engine::Ref<engine::Light> moon;
    // x: where the cloud starts over; y: where its run ends. World units along x.
    engine::Vec2 range;
    // World units per second.
    float speed = 0;

  protected:
    void Start() override;
    void Update() override;

  private:
    float original_intensity = 1;
};

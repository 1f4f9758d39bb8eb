#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gfx/color.h"

namespace engine {

// A point light in the world. Sprites within `radius` of it are tinted by
// color * intensity * (1 - distance / radius), added to the scene's ambient light; with
// lights present, lower the scene's ambient light to see them.
class Light : public Component {
  public:
    float intensity = 1;
    Color color = Color::White();
    float radius = 5;

    // This light's strength at a world point (0 outside its radius).
    float Contribution(Vec2 point) const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine

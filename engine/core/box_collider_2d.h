#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// An axis-aligned box in its object's local space (so it turns and scales with the object),
// on one physics layer (0..31) for masked point queries.
class BoxCollider2D : public Component {
  public:
    Vec2 size{1, 1};
    Vec2 offset;
    int layer = 0;

    // Half-open in local space: a point on the left/bottom edge is inside, right/top is not,
    // so unit tiles side by side never both claim a point.
    bool OverlapPoint(Vec2 world) const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine

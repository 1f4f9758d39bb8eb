#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/template.h"

// Scatters random copies of prop templates over an area, for building a scene: Spread() adds
// `num_props` copies as children of this object, Remove() takes every child away again.
// Nothing calls them while the game runs.
class RandomSpreadProp : public engine::Component {
  public:
    std::vector<engine::TemplateRef> props;
    // The area from x to x + width and from y - height to y, in world units.
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    // Smallest and largest scale.
    engine::Vec2 size_range{1, 1};
    int num_props = 0;

    // Each copy: a random template at a random point of the area, no rotation, flipped
    // horizontally half the time, scaled uniformly within size_range.
    void Spread();
    // Destroys every child at once, last first.
    void Remove();
};

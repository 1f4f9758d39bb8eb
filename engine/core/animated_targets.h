#pragma once

#include <memory>

#include "engine/gfx/color.h"

namespace engine {

struct Sprite;

// What an animation's colour track drives (sprite renderers, UI images and labels).
class ColorTarget {
  public:
    virtual ~ColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color c) = 0;
};

// What an animation's sprite track drives.
class SpriteTarget {
  public:
    virtual ~SpriteTarget() = default;
    virtual void SetSprite(std::shared_ptr<Sprite> sprite) = 0;
};

}  // namespace engine

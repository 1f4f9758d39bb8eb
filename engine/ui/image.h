#pragma once

#include <memory>

#include "engine/core/animated_targets.h"
#include "engine/gfx/color.h"
#include "engine/gfx/sprite.h"
#include "engine/ui/control.h"

namespace engine {

// A sprite stretched over the control's rect, or a plain colour without one. A selectable
// (button, toggle) on the same object tints it by its state.
class Image : public Control, public ColorTarget, public SpriteTarget {
  public:
    std::shared_ptr<Sprite> sprite;
    // Drawn instead of `sprite` while laid out by the wide placement, if set: art made for
    // that placement's shape.
    std::shared_ptr<Sprite> wide_sprite;
    Color color = Color::White();
    // Keep the sprite's aspect ratio, fitting it inside the rect.
    bool preserve_aspect = false;

    void Draw(UiPainter& painter) const override;
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    void SetSprite(std::shared_ptr<Sprite> s) override { sprite = std::move(s); }
};

// A coloured background area; an Image by another name, for readable scene code.
class Panel : public Image {};

}  // namespace engine

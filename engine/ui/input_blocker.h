#pragma once

#include "engine/core/event.h"
#include "engine/gfx/color.h"
#include "engine/ui/control.h"

namespace engine {

// A layer over the whole canvas that eats every press below it (behind modal panels).
// Draws `color` (transparent by default) and reports clicks on itself.
class InputBlocker : public Control {
  public:
    Color color = Color::Clear();
    Event<> on_click;

    Rect Layout(Rect parent, Rect canvas) const override;
    bool IsInteractive() const override { return true; }
    void Draw(UiPainter& painter) const override;
    void OnPointerUp(Vec2 p, bool inside) override;
};

}  // namespace engine

#pragma once

#include "engine/gfx/color.h"
#include "engine/ui/control.h"

namespace engine {

// Base of the controls a player presses. Shows its state through the tint of an Image on the
// same object. A control that is not interactable still blocks presses but ignores them.
class Selectable : public Control {
  public:
    bool interactable = true;
    Color normal_color = Color::White();
    Color pressed_color{0.78f, 0.78f, 0.78f, 1};
    Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};

    Color StateTint() const;
    bool IsPressed() const { return pressed_; }
    bool IsInteractive() const override { return true; }

    void OnPointerDown(Vec2 p) override;
    void OnPointerUp(Vec2 p, bool inside) override;

  protected:
    // A press and release over this control while interactable.
    virtual void OnClick() {}
    void OnDisable() override { pressed_ = false; }

  private:
    bool pressed_ = false;
};

}  // namespace engine

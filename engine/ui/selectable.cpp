/*
 * Turns a press and a release into a click: the press must begin while interactable, and the
 * release must be inside with the control still interactable.
 */
#include "engine/ui/selectable.h"

namespace engine {

Color Selectable::StateTint() const {
    if (!interactable) {
        return disabled_color;
    }
    return pressed_ ? pressed_color : normal_color;
}

void Selectable::OnPointerDown(Vec2 /*p*/) {
    pressed_ = interactable;
}

void Selectable::OnPointerUp(Vec2 /*p*/, bool inside) {
    const bool was_pressed = pressed_;
    // Cleared before OnClick, so the click handler sees the control as released.
    pressed_ = false;
    if (was_pressed && inside && interactable) {
        OnClick();
    }
}

}  // namespace engine

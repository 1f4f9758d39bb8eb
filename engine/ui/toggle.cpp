/*
 * Stores the new state before showing it and calling the handlers, so a handler that reads IsOn
 * already sees the new value.
 */
#include "engine/ui/toggle.h"

#include "engine/ui/image.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    if (on == is_on_) {
        return;
    }
    SetIsOnWithoutNotify(on);
    on_value_changed.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    is_on_ = on;
    ShowCheckmark();
}

void Toggle::ShowCheckmark() const {
    if (Image* mark = checkmark.Get()) {
        mark->SetEnabled(is_on_);
    }
}

}  // namespace engine

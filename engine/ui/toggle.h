#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/selectable.h"

namespace engine {

class Image;

// An on/off switch. A click flips it; every change of `IsOn` (by click or by SetIsOn) calls the
// value-changed handlers with the new state. The `checkmark` image is shown only while on.
// A toggle that is not interactable ignores presses.
class Toggle : public Selectable {
  public:
    Event<bool> on_value_changed;
    Ref<Image> checkmark;

    bool IsOn() const { return is_on_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

  protected:
    void Start() override { ShowCheckmark(); }
    void OnClick() override { SetIsOn(!is_on_); }

  private:
    void ShowCheckmark() const;
    bool is_on_ = false;
};

}  // namespace engine

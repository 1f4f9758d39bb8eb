#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

// Calls its click handlers when pressed and released over it while interactable.
class Button : public Selectable {
  public:
    Event<> on_click;

  protected:
    void OnClick() override { on_click.Invoke(); }
};

}  // namespace engine

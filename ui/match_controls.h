#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

// The game screen's Undo, Redo and Hint: shown in a match against the computer or of two
// players here while it goes on; Undo and Redo pressable while there is a move to take back or
// to play again, Hint while the player is on turn and no hint is being thought of.
class UndoRedoControls : public engine::Component {
  public:
    engine::Ref<engine::Button> undo;
    engine::Ref<engine::Button> redo;
    engine::Ref<engine::Button> hint;

  protected:
    void LateUpdate() override;
};

// The menu's Continue, shown in place of the subtitle while the data folder holds a match to
// continue; asked each time the menu opens.
class ContinueOffer : public engine::Component {
  public:
    engine::Ref<engine::GameObject> button;
    engine::Ref<engine::GameObject> subtitle;

    void Refresh();

  protected:
    void Start() override;
    void OnEnable() override;

  private:
    bool started_ = false;
};

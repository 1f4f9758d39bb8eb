#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

// The game screen's Undo and Redo: shown in a match against the computer or of two players
// here while it goes on, pressable while there is a move to take back or to play again.
class UndoRedoControls : public engine::Component {
  public:
    engine::Ref<engine::Button> undo;
    engine::Ref<engine::Button> redo;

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

#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"
#include "rules/move.h"

namespace engine {
class GameObject;
}

// The hint on the board: the suggested move's square of departure and square of arrival,
// marked until the hint is dropped (a move, undo or redo, another hint, the match left).
// The marks live in a "Hint Squares" object of their own, at the squares' centres.
class HintMarks : public engine::Component {
  public:
    // Set in the scene.
    engine::TemplateRef from_mark;
    engine::TemplateRef to_mark;

    // The marks' container while a hint shows.
    engine::GameObject* Shown() const { return marks_.Get(); }

  protected:
    void Start() override;

  private:
    void Show(const Tafl::Move& move);
    void Clear();

    engine::Ref<engine::GameObject> marks_;
    engine::Connection found_;
    engine::Connection dropped_;
    engine::Connection removed_;
};

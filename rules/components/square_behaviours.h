#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "rules/board.h"

// What a fixture on a square does: who may stop on it, whether it is hostile, and its reaction
// when a piece moves onto it. Sits on the fixture's scene object.
class IObjectInterface {
  public:
    virtual ~IObjectInterface() = default;
    virtual bool Walkable(const Tafl::Piece& piece) = 0;
    virtual bool CanCapture() = 0;
    virtual void PieceEnter(const Tafl::Piece& piece) = 0;
};

// The first live component of `object` that implements behaviour interface `T`, or null.
template <class T>
T* FindBehaviour(const engine::GameObject* object) {
    if (object == nullptr)
        return nullptr;
    for (const auto& component : object->Components()) {
        if (auto* found = dynamic_cast<T*>(component.get()); found && component->IsAlive()) {
            return found;
        }
    }
    return nullptr;
}

class KingsThroneObject : public engine::Component, public IObjectInterface {
  public:
    bool Walkable(const Tafl::Piece& piece) override { return piece.IsKing(); }
    bool CanCapture() override { return true; }
    void PieceEnter(const Tafl::Piece&) override {}
};

// The King escapes through it (the match controller judges that from the board model); the
// escape effect plays here.
class ExitObject : public engine::Component, public IObjectInterface {
  public:
    engine::TemplateRef exit_effect;

    bool Walkable(const Tafl::Piece& piece) override { return piece.IsKing(); }
    bool CanCapture() override { return true; }
    void PieceEnter(const Tafl::Piece& piece) override;
};

#pragma once

#include <vector>

#include "engine/core/physics_2d.h"
#include "engine/core/singleton.h"
#include "rules/board.h"
#include "rules/move.h"

class BoardManager;
class CameraController;
class GameManager;
class VisualsManager;

// A local player's taps on the board become a selection and a move; and every move of a
// match, whoever makes it, is executed here (MoveGamePiece): the fixture reacts, the model and
// the piece visual move, captures are removed with their effects, the fort is tested, and the
// match controller is told.
class InteractionManager : public engine::Singleton<InteractionManager> {
  public:
    engine::LayerMask tile_mask = 0;   // set in the scene: physics layers of tile colliders
    engine::LayerMask piece_mask = 0;  // and of piece colliders
    engine::Ref<engine::GameObject> selected_piece;

    engine::Ref<GameManager> gm;
    engine::Ref<BoardManager> bm;
    engine::Ref<VisualsManager> visuals;
    engine::Ref<CameraController> cc;

    void Select(engine::GameObject& piece);
    void Deselect();
    bool CheckMove(Tafl::Vector2 from, Tafl::Vector2 to);
    void MoveGamePiece(const Tafl::Move& move, engine::GameObject& piece);
    void MakeCaptures(const std::vector<Tafl::Capture>& captures);

  protected:
    void Awake() override { ClaimInstance(); }
    void Start() override;
    void Update() override;

  private:
    class PlayObserver;
    void HandlePress();
    void CaptureEffects(const Tafl::Capture& capture);
};

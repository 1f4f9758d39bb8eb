#pragma once

#include "engine/core/event.h"
#include "engine/core/physics_2d.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "rules/board.h"
#include "rules/move.h"

class BoardManager;
class CameraController;
class GameManager;
class VisualsManager;

// A local player's taps on the board become a selection and a move; the computer's and the
// remote player's moves, which the match controller reports, are replayed here the same way
// (picked up, held a moment, set down). Every move of a match is executed here
// (MoveGamePiece): the fixture reacts, the model and the piece visual move, captures are
// removed with their effects, and the match controller is told of the move.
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
    // A computer's or remote player's move, played after a visible delay.
    engine::Routine ReplayMove(Tafl::Move move);

    // Before a replayed move is picked up, and how long it is held (seconds).
    static constexpr double kReplayDelay = 1.0;
    static constexpr float kHoldMin = 0.8f;
    static constexpr float kHoldMax = 1.2f;

  protected:
    void Awake() override { ClaimInstance(); }
    void Start() override;
    void Update() override;

  private:
    class PlayObserver;
    void HandlePress();
    void CaptureEffects(const Tafl::Capture& capture);
    // Whether the fixture on the destination lets the moving piece stop there.
    bool FixtureAllows(const Tafl::Move& move) const;
    engine::Connection replays_;
};

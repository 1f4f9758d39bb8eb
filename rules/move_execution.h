#pragma once

#include <vector>

#include "rules/board_rules.h"

// What a move sets off beyond the board model. The game's pointer input fills these in with the
// fixture reactions, visuals and match calls; the board tool and the server use the defaults or
// their own referee.
class MoveObserver {
  public:
    virtual ~MoveObserver() = default;
    // Before the model changes; `piece` is the moving piece. The game lets the destination's
    // fixture react here (an exit plays its effect); the referee decides the escape.
    virtual void BeforeMove(const Tafl::Move& move, const Tafl::PiecePtr& piece) {
        (void)move, (void)piece;
    }
    // The model has the piece on its new square.
    virtual void PieceMoved(const Tafl::Move& move, const Tafl::PiecePtr& piece) {
        (void)move, (void)piece;
    }
    // Before the captured piece leaves the model.
    virtual void Capturing(const Tafl::Capture& capture, bool by_shield_wall) {
        (void)capture, (void)by_shield_wall;
    }
    // The moved King stands inside a fort (only with the fort rule on).
    virtual void FortCompleted(const Tafl::Move& move) { (void)move; }
};

// What one move did to the model.
struct MoveReport {
    Tafl::PiecePtr piece;
    std::vector<Tafl::Capture> captures;     // custodial, in the order found
    std::vector<Tafl::Capture> shield_wall;  // taken after the custodial ones were removed
    bool fort = false;
};

// Executes a legal move on the board being played: the piece moves, custodial captures are
// removed, then (rule on) the shield wall is applied to the board without them, then (rule on)
// a King move is tested for a fort. Every move of a match, whatever its source, goes through
// here. Legality is the caller's business (see move_legality.h).
MoveReport ExecuteMove(BoardRules& board, const Tafl::Move& move, MoveObserver& observer);

#pragma once

#include <optional>

#include "match/win_reason.h"
#include "rules/board_rules.h"
#include "rules/move_execution.h"

struct Verdict {
    int winner = -1;
    WinReason reason = WinReason::Unspecified;
    bool operator==(const Verdict&) const = default;
};

// Whether the move `mover` just played (executed as `report` says) ends the match, judged in
// the order its effects happen: the King onto an exit, a King captured, the King in a fort,
// then the board as the move left it (a King on an edge without corner exits, a side with no
// pieces). Repetition and a side without moves are the turn's business, not the move's.
std::optional<Verdict> JudgeMove(const BoardRules& board, const Tafl::Move& move,
                                 const MoveReport& report, int mover);

/*
 * Decides whether a move just played ends the match, who wins and why. JudgeMove tries the
 * possible ends in a fixed order and returns at the first that holds, so a move that meets two
 * gets the earlier reason. The report of the move answers the first three tests and the board the
 * last.
 */
#include "match/move_verdict.h"

#include "rules/types.h"

using namespace Tafl;

namespace {

bool OntoExit(const BoardRules& board, const Move& move, const MoveReport& report) {
    const ObjectPtr fixture = board.GetObjectAt(move.to.x, move.to.y);
    return report.piece != nullptr && report.piece->IsKing() && fixture != nullptr &&
           fixture->type == kExit;
}

bool KingTaken(const MoveReport& report) {
    // Shield wall captures are listed apart from the ordinary ones, so both lists are searched.
    for (const auto* list : {&report.captures, &report.shield_wall}) {
        for (const Capture& capture : *list) {
            if (capture.piece != nullptr && capture.piece->IsKing())
                return true;
        }
    }
    return false;
}

// What CheckVictory found for `winner`: a King of his on an edge (only without corner exits),
// else the other side without pieces.
WinReason BoardWinReason(const BoardRules& board, int winner) {
    if (!board.board->rules.corner_exit) {
        for (const TilePtr& tile : board.GetTiles()) {
            if (tile->piece != nullptr && tile->piece->IsKing() && tile->piece->team == winner &&
                board.AtEdge(tile->x, tile->y)) {
                return WinReason::KingReachedEdge;
            }
        }
    }
    return WinReason::NoPiecesLeft;
}

}  // namespace

std::optional<Verdict> JudgeMove(const BoardRules& board, const Move& move,
                                 const MoveReport& report, int mover) {
    // The winner is the King's team, taken from the piece; the next two tests credit the mover.
    if (OntoExit(board, move, report))
        return Verdict{report.piece->team, WinReason::KingEscaped};
    if (KingTaken(report))
        return Verdict{mover, WinReason::KingCaptured};
    if (report.fort)
        return Verdict{mover, WinReason::KingInFort};
    const int winner = board.CheckVictory();
    if (winner != -1)
        return Verdict{winner, BoardWinReason(board, winner)};
    return std::nullopt;
}

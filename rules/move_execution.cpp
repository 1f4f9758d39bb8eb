/*
 * Plays one move on the live board and reports its effects. The piece is moved first, then each
 * capture rule is judged and applied before the next one looks at the board, and the observer is
 * told at each stage.
 */
#include "rules/move_execution.h"

using namespace Tafl;

namespace {

void RemoveCaptures(BoardRules& board, const std::vector<Capture>& captures, MoveObserver& observer,
                    bool by_shield_wall) {
    for (const Capture& capture : captures) {
        // The observer is called first, while the captured piece can still be found on its square.
        observer.Capturing(capture, by_shield_wall);
        board.RemovePieceAt(capture.x, capture.y);
    }
}

}  // namespace

MoveReport ExecuteMove(BoardRules& board, const Move& move, MoveObserver& observer) {
    // The board stays the same object for the whole move, whatever the observer does.
    const BoardPtr played = board.board;
    Tile& origin = board.GetTileAt(move.from.x, move.from.y);
    Tile& destination = board.GetTileAt(move.to.x, move.to.y);

    MoveReport report;
    // The report shares ownership of the piece, so it stays available after the origin square is
    // cleared.
    report.piece = origin.piece;
    observer.BeforeMove(move, report.piece);

    destination.piece = origin.piece;
    origin.piece = nullptr;
    observer.PieceMoved(move, report.piece);

    report.captures = board.CheckCapture(move.to.x, move.to.y, played->tiles);
    RemoveCaptures(board, report.captures, observer, false);

    if (played->rules.shield_wall) {
        report.shield_wall = board.CheckShieldWall(move.to.x, move.to.y, played->tiles);
        RemoveCaptures(board, report.shield_wall, observer, true);
    }

    // CheckDefendersFort answers false for a mover that is not a King, so the mover's type needs
    // no test here.
    if (played->rules.defenders_fort &&
        board.CheckDefendersFort(move.to.x, move.to.y, played->tiles)) {
        report.fort = true;
        observer.FortCompleted(move);
    }
    return report;
}

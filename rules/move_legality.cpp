/*
 * Checks a move step by step and returns the first objection as text, or an empty string. Bounds
 * come first because the later steps look up both squares.
 */
#include "rules/move_legality.h"

using namespace Tafl;

std::string CheckLegalMove(const BoardRules& board, const Move& move, int team) {
    if (!board.Inside(move.from.x, move.from.y) || !board.Inside(move.to.x, move.to.y)) {
        return "Move " + move.ToString() + " leaves the board";
    }
    const PiecePtr piece = board.GetPieceAt(move.from.x, move.from.y);
    if (piece == nullptr) {
        return "No piece on " + move.from.ToString();
    }
    if (piece->team != team) {
        return "Not your piece";
    }
    const Vector2 from{static_cast<float>(move.from.x), static_cast<float>(move.from.y)};
    const Vector2 to{static_cast<float>(move.to.x), static_cast<float>(move.to.y)};
    if (!board.ValidateMove(from, to)) {
        return "Invalid move";
    }
    // ValidateMove has already found the destination empty, so a refusal here can come only from
    // its fixture, as the message says.
    if (!board.CanEnter(board.GetTileAt(move.to.x, move.to.y), *piece)) {
        return "Only the King may stop on " + move.to.ToString();
    }
    return "";
}

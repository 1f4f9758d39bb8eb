#include "ai/ai.h"

using namespace Tafl;

// The rating and the escape test are the position's; these read a tiles array through one.

float AI::EvalBoard(const Tiles& board_state) const {
    Position position(Board{"", width, height, board_state, board->rules},
                      ShieldWallOrder::BeforeRemoval);
    SearchRating rating;
    rating.Prepare(position, RatingValues());
    return rating.Eval(position);
}

bool AI::isWin(const Move& move, const Tiles& board_state) const {
    const Position position(Board{"", width, height, board_state, board->rules},
                            ShieldWallOrder::BeforeRemoval);
    return position.KingEscaped(position.Cell(move.to.x, move.to.y));
}

/*
 * Builds a temporary Position from the tiles, lets it generate packed moves, and appends them to
 * `out` as board coordinates, keeping earlier entries.
 */
#include "rules/move_generation.h"

using namespace Tafl;

void GenerateMoves(const Tiles& board_state, int width, int height, const Rules& rules, int team,
                   std::vector<Move>& out) {
    Position position;
    position.Build(board_state, width, height, rules, ShieldWallOrder::AfterCustodial);
    std::vector<PackedMove> moves;
    moves.reserve(position.MoveCapacity());
    position.GenerateMoves(team, moves);
    for (const PackedMove m : moves)
        out.push_back(position.ToMove(m));
}

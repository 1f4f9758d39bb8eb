/*
 * Interleaves the two histories, the attackers' move first in each round; once one runs out, the
 * rest of the other follows.
 */
#include "ai/strong/played_moves.h"

namespace Strong {

std::vector<Tafl::Move> PlayedMoves(const BoardRules& board) {
    std::vector<Tafl::Move> moves;
    const auto& a = board.history_t0;
    const auto& d = board.history_t1;
    for (size_t i = 0; i < a.size() || i < d.size(); ++i) {
        if (i < a.size())
            moves.push_back(a[i]);
        if (i < d.size())
            moves.push_back(d[i]);
    }
    return moves;
}

}  // namespace Strong

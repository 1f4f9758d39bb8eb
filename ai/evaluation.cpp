#include "ai/ai.h"

using namespace Tafl;

// Escaped: on the edge with no corner exits (or inside a fort when there are exits), or on an
// exit. With exits the search counts a fort whatever the fort rule says.
bool AI::KingEscaped(int x, int y, const Tile& tile, const Tiles& board_state) const {
    if (at_edge(x, y) && (!board->rules.corner_exit || bm->CheckDefendersFort(x, y, board_state))) {
        return true;
    }
    return tile.obj != nullptr && tile.obj->type == kExit;
}

float AI::EvalBoard(const Tiles& board_state) const {
    float sum = 0;
    for (size_t i = 0; i < board_state.size(); ++i) {
        const Tile& tile = *board_state[i];
        const Piece* p = tile.piece.get();
        if (p == nullptr)
            continue;
        const int sign = p->team == 0 ? 1 : -1;
        const float w = p->team == ai_team ? def_bias : atk_bias;
        const int y = static_cast<int>(i) / width;
        const int x = static_cast<int>(i) - y * width;
        if (p->type == kSwede) {
            sum += w * static_cast<float>(sign * swede_value_);
        } else if (p->type == kKing) {
            if (KingEscaped(x, y, tile, board_state)) {
                sum += static_cast<float>(sign * win_value_);
            } else {
                sum += w * static_cast<float>(sign * king_value_);
            }
        }
    }
    return sum;
}

bool AI::isWin(const Move& move, const Tiles& board_state) const {
    const int x = move.to.x;
    const int y = move.to.y;
    return KingEscaped(x, y, *board_state[size_t(Idx(move.to))], board_state);
}

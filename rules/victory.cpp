#include "rules/board_rules.h"

using namespace Tafl;

int BoardRules::CheckVictory() const {
    int attackers = 0;
    int defenders = 0;
    for (int y = 0; y < board->height; ++y) {
        for (int x = 0; x < board->width; ++x) {
            const PiecePtr& piece = GetTileAt(x, y).piece;
            if (piece == nullptr) {
                continue;
            }
            // Without corner exits any edge square is a way out for the King.
            if (AtEdge(x, y) && piece->IsKing() && !board->rules.corner_exit) {
                return piece->team;
            }
            ++(piece->team == 0 ? attackers : defenders);
        }
    }
    if (attackers == 0)
        return 1;
    if (defenders == 0)
        return 0;
    return -1;
}

void BoardRules::AddToHistory(const Move& move, int team) {
    (team == 0 ? history_t0 : history_t1).push_back(move);
}

void BoardRules::ClearHistory() {
    history_t0.clear();
    history_t1.clear();
}

// Compares the latest move with every second earlier move of the same side, going back until
// the first one that differs.
int BoardRules::GetRepetition(int team) const {
    const std::vector<Move>& list = History(team);
    if (list.empty()) {
        return 0;  // callers ask right after a move; nothing to repeat yet
    }
    const Move& latest = list.back();
    int count = 1;
    for (int k = static_cast<int>(list.size()) - 3; k >= 0 && list[k] == latest; k -= 2) {
        ++count;
    }
    return count;
}

Move BoardRules::GetLastMove(int team) const {
    const std::vector<Move>& list = History(team);
    return list.empty() ? Move() : list.back();
}

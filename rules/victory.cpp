#include "rules/board_rules.h"

using namespace Tafl;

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

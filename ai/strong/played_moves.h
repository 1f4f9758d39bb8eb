#pragma once

#include <vector>

#include "rules/board_rules.h"

namespace Strong {

// Every move of the match so far in the order played, attackers first, from the two sides'
// histories: what Engine::Think takes for the repetition rule.
std::vector<Tafl::Move> PlayedMoves(const BoardRules& board);

}  // namespace Strong

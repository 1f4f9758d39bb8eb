#pragma once

#include <string>
#include <vector>

#include "ai/strong/played_moves.h"
#include "ai/strong/search.h"
#include "rules/rules_match.h"

// What think, engine and match share: the engine's lines as the tool prints them, and moves
// given as text played under the full rules.

// "info depth D score S nodes N nps N pv MOVES", the moves in the numeric form.
std::string InfoLine(const Strong::Info& info);
// "bestmove X,Y-X,Y".
std::string BestMoveLine(const Tafl::Move& move);

// Plays `texts` (d1-d4 or 3,0-3,3) in turn; throws std::invalid_argument naming the first move
// that cannot be read or that the rules refuse.
void PlayMoveTexts(RulesMatch& match, const std::vector<std::string>& texts);

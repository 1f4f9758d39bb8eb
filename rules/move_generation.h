#pragma once

#include <vector>

#include "rules/board_rules.h"

// Appends every legal move of `team` on `board_state` (the live tiles or a copy of the same
// size), in generation order: squares row by row from the bottom, x from the left, then the
// directions left, up, right, down, nearest destination first. A fixture square does not stop a
// slide, but only the King may end on one.
void GenerateMoves(const BoardRules& board, const Tafl::Tiles& board_state, int team,
                   std::vector<Tafl::Move>& out);

#pragma once

#include <vector>

#include "rules/board_rules.h"

// Appends every legal move of `team` on `board_state` (a width x height tiles array: the live
// tiles or a copy), in the position's generation order: squares row by row from the bottom, x
// from the left, then left, up, right, down, nearest destination first. A fixture square does
// not stop a slide, but only the King may end on one.
void GenerateMoves(const Tafl::Tiles& board_state, int width, int height, const Tafl::Rules& rules,
                   int team, std::vector<Tafl::Move>& out);

// The same on the board being played, with its size and rules.
inline void GenerateMoves(const BoardRules& board, const Tafl::Tiles& board_state, int team,
                          std::vector<Tafl::Move>& out) {
    GenerateMoves(board_state, board.Width(), board.Height(), board.board->rules, team, out);
}

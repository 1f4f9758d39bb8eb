#pragma once

#include <string>
#include <vector>

#include "rules/board.h"

// The problems that keep `board` from play: a width or height below 1, a tile count other than
// width x height, a missing tile, a tile whose x, y disagree with its index, one piece object on
// two squares (fixtures may be shared). Empty when the board is sound; long lists are cut short.
std::vector<std::string> BoardProblems(const Tafl::Board& board);

// Throws BoardFormatError when BoardProblems finds anything.
void RequireSoundBoard(const Tafl::Board& board);

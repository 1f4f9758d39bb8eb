#pragma once

#include <string>
#include <vector>

#include "rules/move.h"

// Squares and moves as players write them: columns a, b, ... from the left, rows 1, 2, ... from
// the bottom ("a1" is the bottom-left corner), a move "d1-d4", its captures after it
// ("d1-d4xd5xe4"). Parsing throws std::invalid_argument with a message naming the text.
namespace Notation {

// Boards up to 26 columns; rows any number.
std::string SquareName(Tafl::Point p);
// Case-insensitive column letter, 1-based row; refuses squares off a width x height board.
Tafl::Point ParseSquare(const std::string& text, int width, int height);
std::string MoveNotation(const Tafl::Move& move, const std::vector<Tafl::Point>& captures = {});
// "d1-d4", "d1-d4xd5" (the captures are checked for form and board, not against the rules) or
// the numeric "3,0-3,3". The squares written after x go to `captures` when given.
Tafl::Move ParseMove(const std::string& text, int width, int height,
                     std::vector<Tafl::Point>* captures = nullptr);

}  // namespace Notation

#pragma once

#include <string>

#include "rules/move.h"

// "4,1-4,3" <-> Move. Parsing throws std::invalid_argument with a message naming the text.
Tafl::Move ParseMove(const std::string& text);
Tafl::Point ParsePoint(const std::string& text);
std::string MoveText(const Tafl::Move& move);

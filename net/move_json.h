#pragma once

#include <string>
#include <string_view>

#include "rules/move.h"

// The JSON text of a move as it travels in "makemove" both ways:
// {"from":{"x":4,"y":1},"to":{"x":4,"y":3}}.
std::string ToJson(const Tafl::Move& move);
// Throws DecodeError unless `text` is such an object with four 32-bit integer coordinates.
Tafl::Move MoveFromJson(std::string_view text);

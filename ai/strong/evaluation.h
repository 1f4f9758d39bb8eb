#pragma once

#include <array>
#include <cstdint>

#include "ai/strong/position.h"

namespace Strong {

// The King's ways out in one move: how many lines end in an escape and the squares of those
// lines (a piece put on any of them closes the line).
struct KingEscape {
    int lines = 0;
    int path_size = 0;
    std::array<uint16_t, 4 * kMaxSide> path{};
};

// Does the King, standing on (or just arrived at) `from`, escape by sliding along `d`.
bool EscapeAlong(const Position& pos, int from, int d);
void FindEscapes(const Position& pos, KingEscape& out);

// The position's worth for the side to move, in hundredths of an attacker.
int Evaluate(const Position& pos);

}  // namespace Strong

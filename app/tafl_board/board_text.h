#pragma once

#include <string>

#include "rules/board.h"

// A board as a player reads it, top row first, with row and column numbers:
//   t attacker, T defender, K King (k: an attackers' King), h/H throne empty/with the King,
//   x/X exit empty/with the King, + another fixture, . empty.
std::string BoardPicture(const Tafl::Board& board);
// "legend: t attacker, T defender, ..." for the letters the picture of `board` uses.
std::string PictureLegend(const Tafl::Board& board);
// "enclosure on, weaponless_king off, ..."
std::string RulesLine(const Tafl::Rules& rules);
// What `show` prints: name, size, theme, rules, the picture and its legend.
std::string BoardDescription(const Tafl::Board& board);

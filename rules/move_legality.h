#pragma once

#include <string>

#include "rules/board_rules.h"

// Why `move` may not be played by `team` on the board being played, or "" when it may: both
// squares on the board, a piece of `team` on the origin, a straight clear path, and a
// destination fixture that admits the piece (thrones and exits admit only the King). Used for
// moves that come from outside: the server, the board tool, a remote player.
std::string CheckLegalMove(const BoardRules& board, const Tafl::Move& move, int team);

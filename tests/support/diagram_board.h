#pragma once

#include <string>
#include <vector>

#include "rules/board.h"

// Builds a board from a picture, top row first (as a player sees it):
//   '.' empty   't' attacker   'T' defender   'K' defenders' King   'k' attackers' King
//   'h' empty throne   'x' empty exit   'H' King on the throne   'X' King on an exit
// Every piece and fixture can capture; every tile is "Grass".
Tafl::BoardPtr DiagramBoard(const std::vector<std::string>& rows, Tafl::Rules rules = {});

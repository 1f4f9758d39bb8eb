#pragma once

#include "rules/board_rules.h"

// The fixtures the rule flags stand for, written into the board model before a match is played:
// a "KingsThrone" on the centre square (width / 2, height / 2) when `kings_throne` is on, and one
// shared "Exit" record on the four corners when `corner_exit` is on. A flag that is off clears
// whatever fixture the map held on those squares, so the flags alone decide. The board builder
// and the server both call this, so both ends play the very same board. Idempotent.
void ApplyRuleFixtures(BoardRules& board);

// Puts one shared "Exit" record on (0, 0), (W - 1, 0), (0, H - 1), (W - 1, H - 1), in that order,
// or clears those squares when `enabled` is false.
void ToggleExits(BoardRules& board, bool enabled);

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "boards/game_record.h"
#include "rules/board.h"
#include "rules/move.h"

// What a match in progress needs to come back exactly: its mode and level, the player's side,
// the board it started from (fixtures laid) and every move since, attackers first. The board,
// the side on turn and both histories follow from replaying the moves.
struct MatchJournal {
    std::string mode;  // "AI" or "Local"
    float difficulty = 1;
    int player_team = -1;  // against the computer: the player's side
    Tafl::BoardPtr start;
    std::vector<Tafl::Move> moves;

    // The position after the first `count` moves (all when larger), by the rules of a match.
    GameRecord::Replay Position(size_t count = SIZE_MAX) const;
    // The moves as a record (no tags).
    GameRecord::Record AsRecord() const;
};

// The save's text: one JSON object.
std::string MatchSaveText(const MatchJournal& journal);
// Throws std::runtime_error naming what is wrong: not a save, a bad field, a move the rules
// refuse, or a match that is already over.
MatchJournal ParseMatchSave(const std::string& text);

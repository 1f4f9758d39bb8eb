#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/move.h"

// A played match as text: tags, one per line, then the numbered moves in the players' notation
// (docs/record_format.md):
//
//   [Map "Copenhagen"]
//   [Result "Defender wins"]
//
//   1. d1-d4 e5-e8xe7 2. d4-d5
//
// Reading checks the form (tags, numbers, squares); replaying checks the moves against the rules.
// Every refusal is a RecordError naming the line and the reason.
namespace GameRecord {

class RecordError : public std::runtime_error {
  public:
    RecordError(int line, const std::string& reason);
    int Line() const { return line_; }
    const std::string& Reason() const { return reason_; }

  private:
    int line_;
    std::string reason_;
};

struct Tag {
    std::string name;
    std::string value;
    int line = 0;
};

struct RecordMove {
    Tafl::Move move;
    // The squares written after the move ("xd5"); empty when none were written.
    std::vector<Tafl::Point> captures;
    int line = 0;
};

struct Record {
    std::vector<Tag> tags;  // in the order written
    std::vector<RecordMove> moves;

    // The value of the tag `name` (exact case), "" when absent.
    std::string Value(const std::string& name) const;
    bool Has(const std::string& name) const;
    // Replaces the tag's value, or appends the tag.
    void Set(const std::string& name, const std::string& value);
};

// Result tag values.
inline constexpr const char* kAttackerWins = "Attacker wins";
inline constexpr const char* kDefenderWins = "Defender wins";
inline constexpr const char* kUnfinished = "*";

// Throws RecordError. Needs a Map tag; known tags are checked (Rules, Date, Result), others kept.
// Squares are checked for form here and against the board by Play.
Record Parse(const std::string& text);
// Tags in order, a blank line, then the moves, at most ten to a line. Captures come from the
// moves as given.
std::string Write(const Record& record);

// The board the record starts from: the Map tag names a board file beside the record (relative
// to `record_dir`) or a built-in map of `maps_dir` in any case; a Rules tag replaces the map's
// flags, and the fixtures follow the flags as in a match. Throws RecordError on the Map or
// Rules line when neither fits.
Tafl::BoardPtr StartBoard(const Record& record, const std::string& record_dir,
                          const std::string& maps_dir);
// The same with the built-in maps from elsewhere (the game's catalogue): `built_in` answers a
// copy of the map of that name, or null.
using MapLookup = std::function<Tafl::BoardPtr(const std::string& name)>;
Tafl::BoardPtr StartBoard(const Record& record, const std::string& record_dir,
                          const MapLookup& built_in);

struct Replay {
    Tafl::BoardPtr board;  // after the moves played
    size_t played = 0;
    int current_team = 0;  // to move next
    int winner = -1;       // -1 while the match goes on
    std::string end_reason;
    // Per move played, the squares the rules took.
    std::vector<std::vector<Tafl::Point>> captures;
};

// Plays the first `count` moves (all when larger) on `start` (left untouched) with every rule of a
// match. Throws RecordError on the line of a move the rules refuse, of captures written that
// differ from those the rules take, and (when all are played) of a Result tag the moves
// contradict.
Replay Play(const Record& record, const Tafl::BoardPtr& start, size_t count = SIZE_MAX);

// The flags a Rules tag names ("none", or names such as "kings_throne, corner_exit").
Tafl::Rules ParseRules(const Tag& tag);
// The record files (*.txt) of a folder such as the data folder's games/, newest name first (the
// game names them by date and time); none when the folder is missing.
std::vector<std::string> RecordFiles(const std::string& folder);

// "2026-12-24"
std::string Today();
// The rule flags that are on, "kings_throne, corner_exit"; "none" when all are off.
std::string RulesText(const Tafl::Rules& rules);
// Moves written as "d1-d4xd5": the captures per move, as Play reports them.
std::vector<RecordMove> MovesWithCaptures(const std::vector<Tafl::Move>& moves,
                                          const std::vector<std::vector<Tafl::Point>>& captures);

}  // namespace GameRecord

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "rules/board.h"
#include "rules/move.h"

class BoardRules;

// One move of the match as the board showed it: who moved, from where to where, what it took.
struct JournalEntry {
    int team = 0;
    Tafl::Move move;
    std::vector<Tafl::Point> captures;
    std::string text;  // "d1-d4xd5"
};

// The moves of the match on the board, in the order they were played, both sides. Follows the
// board model's histories after every frame: the attackers open, so the two sides' lists
// interleave. What a move took is what left the board with it, when it is the one move since
// the last look. Moves taken back (shorter histories, as undo leaves them) are dropped and the
// earlier ones kept as written; a new match starts the journal empty.
class MoveJournal : public engine::Component {
  public:
    const std::vector<JournalEntry>& Entries() const { return entries_; }
    // Grows whenever the entries change, so a view redraws only then.
    uint64_t Revision() const { return revision_; }
    // The latest entry, or none before the first move.
    const JournalEntry* Last() const { return entries_.empty() ? nullptr : &entries_.back(); }

    // Brings the entries up to date with `rules` (public for tests; LateUpdate calls it).
    void Follow(const BoardRules& rules);

  protected:
    void LateUpdate() override;

  private:
    // The squares that emptied since the last snapshot, but `move`'s own.
    std::vector<Tafl::Point> Taken(const BoardRules& rules, const Tafl::Move& move) const;
    void Snapshot(const BoardRules& rules);

    std::vector<JournalEntry> entries_;
    const Tafl::Board* board_ = nullptr;
    size_t seen_t0_ = 0;
    size_t seen_t1_ = 0;
    std::vector<char> occupied_;
    uint64_t revision_ = 0;
};

#include "presentation/move_journal.h"

#include "rules/board_rules.h"
#include "rules/components/board_manager.h"
#include "rules/notation.h"

void MoveJournal::LateUpdate() {
    if (BoardManager::instance && BoardManager::instance->board)
        Follow(*BoardManager::instance);
}

void MoveJournal::Follow(const BoardRules& rules) {
    if (rules.board.get() != board_ || rules.history_t0.size() < seen_t0_ ||
        rules.history_t1.size() < seen_t1_) {
        StartOver(rules);
        return;
    }
    bool grew = false;
    while (TakeNext(rules))
        grew = true;
    if (!grew)
        return;
    // Whatever left the board since the last look went with the latest move.
    JournalEntry& last = entries_.back();
    const int w = rules.Width();
    for (int y = 0; y < rules.Height(); ++y) {
        for (int x = 0; x < w; ++x) {
            const bool was = occupied_[static_cast<size_t>(x + y * w)] != 0;
            if (was && !rules.TileOccupied(x, y) && !(last.move.from == Tafl::Point(x, y)))
                last.captures.emplace_back(x, y);
        }
    }
    last.text = Notation::MoveNotation(last.move, last.captures);
    Snapshot(rules);
    ++revision_;
}

// The histories as they stand; what earlier moves took is no longer known.
void MoveJournal::StartOver(const BoardRules& rules) {
    entries_.clear();
    board_ = rules.board.get();
    seen_t0_ = 0;
    seen_t1_ = 0;
    Snapshot(rules);
    while (TakeNext(rules))
        entries_.back().text = Notation::MoveNotation(entries_.back().move);
    ++revision_;
}

// The attackers open, so a side's next move comes once the other has as many.
bool MoveJournal::TakeNext(const BoardRules& rules) {
    const bool attackers = seen_t0_ <= seen_t1_ && seen_t0_ < rules.history_t0.size();
    if (!attackers && seen_t1_ >= rules.history_t1.size())
        return false;
    JournalEntry entry;
    entry.team = attackers ? 0 : 1;
    entry.move = attackers ? rules.history_t0[seen_t0_++] : rules.history_t1[seen_t1_++];
    entries_.push_back(std::move(entry));
    return true;
}

void MoveJournal::Snapshot(const BoardRules& rules) {
    const int w = rules.Width(), h = rules.Height();
    occupied_.assign(static_cast<size_t>(w * h), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            occupied_[static_cast<size_t>(x + y * w)] = rules.TileOccupied(x, y) ? 1 : 0;
    }
}

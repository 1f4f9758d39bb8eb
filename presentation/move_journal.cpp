#include "presentation/move_journal.h"

#include <stdexcept>
#include <utility>

#include "rules/board_rules.h"
#include "rules/components/board_manager.h"
#include "rules/notation.h"

namespace {

// The two sides' histories as one list in the order played: the attackers open, so a side's
// next move comes once the other has as many.
std::vector<std::pair<int, Tafl::Move>> Interleaved(const BoardRules& rules) {
    std::vector<std::pair<int, Tafl::Move>> out;
    size_t a = 0, d = 0;
    while (a < rules.history_t0.size() || d < rules.history_t1.size()) {
        const bool attackers =
            (a <= d || d >= rules.history_t1.size()) && a < rules.history_t0.size();
        if (attackers)
            out.emplace_back(0, rules.history_t0[a++]);
        else
            out.emplace_back(1, rules.history_t1[d++]);
    }
    return out;
}

// As players write it; on a board wider than the letters a to z, in the numeric form
// "3,0-3,3" that is read as well.
std::string Written(const Tafl::Move& move, const std::vector<Tafl::Point>& captures) {
    try {
        return Notation::MoveNotation(move, captures);
    } catch (const std::invalid_argument&) {
        auto square = [](Tafl::Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
        return square(move.from) + "-" + square(move.to);
    }
}

}  // namespace

void MoveJournal::LateUpdate() {
    if (BoardManager::instance && BoardManager::instance->board)
        Follow(*BoardManager::instance);
}

void MoveJournal::Follow(const BoardRules& rules) {
    if (rules.board.get() == board_ && rules.history_t0.size() == seen_t0_ &&
        rules.history_t1.size() == seen_t1_)
        return;
    const auto moves = Interleaved(rules);
    // What both still share stays as it was written (a move taken back keeps the captures of
    // those before it); the rest is written anew.
    size_t kept = 0;
    while (kept < entries_.size() && kept < moves.size() &&
           entries_[kept].team == moves[kept].first && entries_[kept].move == moves[kept].second)
        ++kept;
    entries_.resize(kept);
    const bool one_more = moves.size() == kept + 1;
    for (size_t i = kept; i < moves.size(); ++i) {
        JournalEntry entry;
        entry.team = moves[i].first;
        entry.move = moves[i].second;
        entries_.push_back(std::move(entry));
    }
    // One move since the last look: whatever left the board went with it.
    if (one_more && occupied_.size() == static_cast<size_t>(rules.Width() * rules.Height()))
        entries_.back().captures = Taken(rules, entries_.back().move);
    for (size_t i = kept; i < entries_.size(); ++i)
        entries_[i].text = Written(entries_[i].move, entries_[i].captures);
    board_ = rules.board.get();
    seen_t0_ = rules.history_t0.size();
    seen_t1_ = rules.history_t1.size();
    Snapshot(rules);
    ++revision_;
}

std::vector<Tafl::Point> MoveJournal::Taken(const BoardRules& rules, const Tafl::Move& move) const {
    std::vector<Tafl::Point> out;
    const int w = rules.Width();
    for (int y = 0; y < rules.Height(); ++y) {
        for (int x = 0; x < w; ++x) {
            const bool was = occupied_[static_cast<size_t>(x + y * w)] != 0;
            if (was && !rules.TileOccupied(x, y) && !(move.from == Tafl::Point(x, y)))
                out.emplace_back(x, y);
        }
    }
    return out;
}

void MoveJournal::Snapshot(const BoardRules& rules) {
    const int w = rules.Width(), h = rules.Height();
    occupied_.assign(static_cast<size_t>(w * h), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            occupied_[static_cast<size_t>(x + y * w)] = rules.TileOccupied(x, y) ? 1 : 0;
    }
}

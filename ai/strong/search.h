#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ai/strong/history_table.h"
#include "ai/strong/position.h"
#include "ai/strong/transposition.h"
#include "rules/board.h"
#include "rules/move.h"

namespace Strong {

inline constexpr int kWin = 30000;
inline constexpr int kMaxPly = 64;

// When to stop thinking; a zero field is no limit. With none at all the search goes to kMaxPly.
struct Limits {
    int depth = 0;
    uint64_t nodes = 0;
    int movetime_ms = 0;
};

// One finished iteration.
struct Info {
    int depth = 0;
    int score = 0;  // for the side to move; beyond kWin - kMaxPy a forced result
    uint64_t nodes = 0;
    uint64_t nps = 0;
    int elapsed_ms = 0;
    std::vector<Tafl::Move> pv;
};

struct Result {
    bool found = false;  // false only when the side to move has no move
    Tafl::Move best;
    int score = 0;
    int depth = 0;
    uint64_t nodes = 0;
    std::vector<Tafl::Move> pv;
};

// The strong opponent: iterative deepening over a principal-variation alpha-beta search with a
// transposition table, ordered moves (table move, captures, King lines, killers, history), a
// quiescence search over captures and escape threats, and the rules of a match, repetition and
// the trapped side included. Given the same seed and a depth or node limit it plays the same
// move every time. One Engine thinks about one position at a time.
class SplitPoints;

class Engine {
  public:
    using InfoFn = std::function<void(const Info&)>;

    explicit Engine(size_t table_megabytes = 16);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void Seed(uint64_t seed) { seed_ = seed; }
    void OnInfo(InfoFn fn) { on_info_ = std::move(fn); }
    // Forget what earlier searches learnt (a new match).
    void ClearTable() { table_.Clear(); }

    // Thinks for `side` on `board`; `history` is every move of the match so far, attackers'
    // first, as the repetition rule needs them. `stop`, when given, ends the search as soon as
    // it turns true; the best move found so far is still answered.
    Result Think(const Tafl::Board& board, int side, const std::vector<Tafl::Move>& history,
                 const Limits& limits, const std::atomic<bool>* stop = nullptr);

    // Threads searching together on the shared table (1 by default); with more than one the
    // answer may differ from run to run. The first thread iterates; the others take moves of
    // the nodes it and they share out (see SplitPoint).
    void Threads(int n) { threads_ = std::max(1, std::min(n, 64)); }

  private:
    struct Worker;
    uint64_t NodesSearched() const;
    void Report(int depth, int score, std::vector<Tafl::Move> pv,
                std::chrono::steady_clock::time_point start) const;

    TranspositionTable table_;
    HistoryTable history_;
    std::unique_ptr<SplitPoints> splits_;  // made for the first search on several threads
    std::vector<std::unique_ptr<Worker>> workers_;
    uint64_t seed_ = 1;
    int threads_ = 1;
    InfoFn on_info_;
};

}  // namespace Strong

#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "ai/strong/search.h"
#include "rules/board_rules.h"

// The strong engine as the computer opponent of a match. A search is prepared on the main
// thread (a copy of the board and the moves played) and run on the worker; Stop ends the
// running one at once, and its answer is then dropped by the match that no longer wants it.
class StrongOpponent {
  public:
    explicit StrongOpponent(int movetime_ms);
    ~StrongOpponent();

    // The search of the board as it is now for `team`, to run on the worker thread.
    std::function<Tafl::Move()> PrepareSearch(const BoardRules& board, int team);
    void Stop();
    int MoveTimeMs() const { return movetime_ms_; }

  private:
    std::shared_ptr<Strong::Engine> engine_;
    std::shared_ptr<std::atomic<bool>> stop_;
    int movetime_ms_;
};

// The thinking time of a level on the set-up screen: 1 "Strong" (0.3 s a move), 2 "Master"
// (2 s). TAFL_AI_MOVETIME_MS, when set to a number of milliseconds, overrides both (tests).
int StrongMoveTimeMs(int level);

// A hint's short think: as long as "Strong" takes for a move, or TAFL_AI_MOVETIME_MS.
int HintMoveTimeMs();

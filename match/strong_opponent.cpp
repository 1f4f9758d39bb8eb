/*
 * Prepares searches of the strong engine for another thread and stops them through a shared flag.
 * The prepared function owns its board copy and shares the engine and the flag, so it stays valid
 * after the opponent is destroyed. Thinking times come from the level unless the environment sets
 * one.
 */
#include "match/strong_opponent.h"

#include <cstdlib>
#include <string>

#include "ai/ai.h"
#include "ai/strong/level.h"
#include "ai/strong/played_moves.h"

StrongOpponent::StrongOpponent(int movetime_ms)
    : engine_(std::make_shared<Strong::Engine>(16)),
      stop_(std::make_shared<std::atomic<bool>>(false)),
      movetime_ms_(movetime_ms) {}

StrongOpponent::~StrongOpponent() {
    Stop();
}

std::function<Tafl::Move()> StrongOpponent::PrepareSearch(const BoardRules& board, int team) {
    auto copy = std::make_shared<Tafl::Board>(*board.board);
    copy->tiles = AI::CopyTiles(board.board->tiles);
    // Each search has its own flag: stopping one never reaches the next.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    Strong::Limits limits;
    limits.movetime_ms = movetime_ms_;
    // The history is captured now, on the calling thread, so moves played later do not reach the
    // search.
    return
        [engine = engine_, stop = stop_, copy, team, limits, history = Strong::PlayedMoves(board)] {
            return engine->Think(*copy, team, history, limits, stop.get()).best;
        };
}

void StrongOpponent::Stop() {
    stop_->store(true);
}

namespace {

// TAFL_AI_MOVETIME_MS when it holds a number of milliseconds, else `otherwise`.
int MoveTimeOverride(int otherwise) {
    if (const char* env = std::getenv("TAFL_AI_MOVETIME_MS")) {
        char* end = nullptr;
        const long ms = std::strtol(env, &end, 10);
        // The whole text must be a number: "250" is taken, while "250ms", "0" and anything over
        // ten minutes are ignored.
        if (end != env && *end == '\0' && ms >= 1 && ms <= 600000)
            return int(ms);
    }
    return otherwise;
}

}  // namespace

int StrongMoveTimeMs(int level) {
    return MoveTimeOverride(level >= 2 ? Strong::kMasterMoveMs : Strong::kStrongMoveMs);
}

int HintMoveTimeMs() {
    return MoveTimeOverride(Strong::kStrongMoveMs);
}

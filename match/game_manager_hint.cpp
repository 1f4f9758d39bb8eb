/*
 * Searches for a hint on the worker thread and publishes the answer on the main thread. A serial
 * ties each answer to its request: dropping a hint advances it, so a result that arrives
 * afterwards is discarded.
 */
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "match/game_manager.h"
#include "rules/components/board_manager.h"
#include "rules/move_legality.h"

using engine::Log;
using Tafl::Move;

bool GameManager::CanAskHint() const {
    return state == PlayerState::Game && !isOnline() && !match_decided_ && board &&
           AllowInteraction() && !hint_thinking_;
}

void GameManager::AskHint() {
    if (!CanAskHint())
        return;
    // Must run before the serial is read below, since it advances it; it also withdraws a hint
    // still shown.
    DropHint();
    if (!hinter_ || hinter_->MoveTimeMs() != HintMoveTimeMs())
        hinter_ = std::make_unique<StrongOpponent>(HintMoveTimeMs());
    hint_thinking_ = true;
    const int serial = hint_serial_;
    engine::Engine::Active().Tasks().Run<Move>(
        hinter_->PrepareSearch(*board, current_team),
        [this, serial](engine::TaskResult<Move> result) {
            OnHintDone(serial, result.Ok(), result.Ok() ? *result.value : Move(), result.error);
        },
        engine::Ref<engine::Trackable>(this));
}

void GameManager::OnHintDone(int serial, bool ok, const Move& move, const std::string& error) {
    if (serial != hint_serial_ || !hint_thinking_) {
        Log::Debug("Dropped a hint for a position that is gone");
        return;
    }
    hint_thinking_ = false;
    // An empty text lets the move through; a failed search's error takes the same path as an
    // illegal move.
    std::string refusal = ok ? CheckLegalMove(*board, move, current_team) : error;
    if (!refusal.empty()) {
        Log::Write("No hint: " + refusal);
        events.hint_dropped.Invoke();
        return;
    }
    hint_shown_ = true;
    events.hint_found.Invoke(move);
}

void GameManager::DropHint() {
    // If a search started with serial 4, this makes it 5 and OnHintDone ignores the answer
    // carrying 4.
    ++hint_serial_;
    // With no hint under way or shown, listeners get no hint_dropped.
    if (!hint_thinking_ && !hint_shown_)
        return;
    if (hinter_)
        hinter_->Stop();
    hint_thinking_ = false;
    hint_shown_ = false;
    events.hint_dropped.Invoke();
}

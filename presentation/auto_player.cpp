/*
 * Watches one match, reporting its moves and playing a side by computer. Update polls the game and
 * starts a search when interaction is allowed; the search runs as a task, and its completion hands
 * the move to PlayLikeAPlayer. searching_ keeps searches from overlapping and holds back the final
 * result until the last one has reported. Once finished_ is set, Update does nothing more.
 */
#include "presentation/auto_player.h"

#include "engine/core/engine.h"
#include "match/game_manager.h"
#include "presentation/interaction_manager.h"
#include "presentation/visuals_manager.h"
#include "rules/components/board_manager.h"
#include "rules/move_text.h"

using namespace Tafl;

void AutoPlayer::Update() {
    GameManager* gm = GameManager::instance.Get();
    if (gm == nullptr || finished_)
        return;
    const bool in_game = gm->state == GameManager::PlayerState::Game;
    if (in_game) {
        was_in_game_ = true;
        ReportNewMoves();
    }
    // A winner counts only after this player has seen the game running. The moves are reported
    // once more first, because the state may have left Game since the last report.
    if (was_in_game_ && !gm->game_active && gm->winning_team != -1 && !searching_) {
        ReportNewMoves();
        finished_ = true;
        winner_ = gm->winning_team;
        if (report)
            report("result: " + gm->GetTeamName(winner_) + " wins");
        return;
    }
    if (in_game && gm->AllowInteraction() && !searching_)
        StartSearch();
}

// Both sides' moves, in the order they were played: the histories grow by one per move.
void AutoPlayer::ReportNewMoves() {
    BoardManager* bm = BoardManager::instance.Get();
    if (bm == nullptr)
        return;
    while (seen_t0_ < bm->history_t0.size() || seen_t1_ < bm->history_t1.size()) {
        // Equal counts mean the attackers are next: with two attacker moves and one defender move
        // unseen, the order is attacker, defender, attacker.
        const bool attackers = seen_t0_ <= seen_t1_ && seen_t0_ < bm->history_t0.size();
        const Move m = attackers ? bm->history_t0[seen_t0_++] : bm->history_t1[seen_t1_++];
        ++moves_seen_;
        if (report)
            report(std::to_string(moves_seen_) + ". " + (attackers ? "Attacker " : "Defender ") +
                   MoveText(m));
    }
}

void AutoPlayer::StartSearch() {
    GameManager& gm = *GameManager::instance;
    BoardManager& bm = *BoardManager::instance;
    // Made and seeded once, so difficulty and seed must be set before the first search.
    if (!ai_) {
        ai_ = std::make_shared<AI>(difficulty, bm.Width(), bm.Height(), bm);
        ai_->Seed(seed);
    }
    auto copy = std::make_shared<Tiles>(AI::CopyTiles(bm.GetTiles()));
    auto rules = bm.SearchSnapshot();
    ai_->UseRules(*rules);
    searching_ = true;
    const int team = gm.current_team;
    const int serial = gm.MatchSerial();
    // The task shares ownership of the searcher and the tile copy, so both outlive this call.
    const std::shared_ptr<AI> searcher = ai_;
    engine::Engine::Active().Tasks().Run<Move>(
        [searcher, copy, rules, team] { return searcher->GetMove(*copy, team); },
        [this, serial](engine::TaskResult<Move> result) {
            // Cleared before the checks, so a failed or outdated search does not block the next
            // one. A changed serial means the move belongs to an earlier match and is dropped.
            searching_ = false;
            GameManager* current = GameManager::instance.Get();
            if (!result.Ok() || current == nullptr || current->MatchSerial() != serial)
                return;
            PlayLikeAPlayer(*result.value);
        },
        engine::Ref<engine::Trackable>(this));
}

void AutoPlayer::PlayLikeAPlayer(const Move& move) {
    InteractionManager* im = InteractionManager::instance.Get();
    VisualsManager* visuals = VisualsManager::instance.Get();
    if (im == nullptr || visuals == nullptr)
        return;
    engine::GameObject* piece = visuals->GetPiece(move.from.x, move.from.y);
    if (piece == nullptr)
        return;
    im->Select(*piece);
    const Vector2 from{static_cast<float>(move.from.x), static_cast<float>(move.from.y)};
    const Vector2 to{static_cast<float>(move.to.x), static_cast<float>(move.to.y)};
    // The move was found on a copy, so it is tested against the current game before it is carried
    // out.
    if (im->CheckMove(from, to)) {
        im->MoveGamePiece(move, *piece);
        im->Deselect();
    }
}

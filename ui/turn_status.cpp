/*
 * Words the turn line from the match state and writes it to the label in each LateUpdate, without
 * keeping any state between frames.
 */
#include "ui/turn_status.h"

#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "match/game_manager.h"

std::string TurnStatusText(const GameManager& gm) {
    // The order of the tests is their priority: a decided match is announced before GameActive is
    // asked, and a running hint search replaces the turn line.
    if (gm.state != GameManager::PlayerState::Game)
        return "";
    if (gm.MatchDecided())
        return gm.GetTeamName(gm.winning_team) + " won";
    if (!gm.GameActive())
        return "";
    if (gm.HintThinking())
        return "Thinking of a hint...";
    const std::string moving = gm.GetTeamName(gm.current_team);
    if (gm.isLocal())
        return moving + " to move";
    const std::string mine = gm.GetTeamName(gm.player_team);
    if (gm.current_team == gm.player_team)
        return "Your turn - " + mine;
    if (gm.StrongSearching())
        return "Computer is thinking... - you are " + mine;
    return std::string(gm.isAI() ? "Computer's" : "Opponent's") + " turn - you are " + mine;
}

void TurnStatus::LateUpdate() {
    const GameManager* gm = GameManager::instance.Get();
    const std::string line = gm != nullptr ? TurnStatusText(*gm) : "";
    if (text)
        text->text = line;
    // The badge is hidden by its alpha alone, so its object stays active.
    if (badge)
        badge->color.a = line.empty() ? 0.0f : 1.0f;
}

// The lobby's part of a graceful stop: no one new is paired, the queue is sent back to the
// menu, the matches being played go on until they end or the server ends them.

#include <vector>

#include "net/protocol_actions.h"
#include "net/sync_info.h"
#include "server/lobby.h"

void Lobby::BeginStop(std::function<void()> drained) {
    stopping_ = true;
    drained_ = std::move(drained);
    std::vector<std::shared_ptr<Match>> pending;
    for (const auto& [id, match] : matches_) {
        if (!match->Started()) {
            pending.push_back(match);
        }
    }
    for (const std::shared_ptr<Match>& match : pending) {
        match->accept_timer.cancel();
        matches_.erase(match->id);
    }
    size_t told = 0;
    for (auto& [identity, player] : players_) {
        if (player.state == PlayerState::Queue) {
            player.state = PlayerState::Menu;
            player.match.reset();
            told += TellStopping(player);
        }
    }
    queue_.clear();
    Gauges();
    Log("stopping: " + std::to_string(told) + " queued players sent back to the menu, " +
        std::to_string(matches_.size()) + " matches left to finish");
    CheckDrained();
}

void Lobby::CloseAll(const std::string& reason) {
    for (auto& [identity, player] : players_) {
        if (player.session) {
            player.session->CloseWhenSent(reason);
        }
    }
}

// The notice is the one the game knows from a server that let go of its player: a "Menu" sync.
bool Lobby::TellStopping(Player& player) {
    metrics_.Refused(Refusal::Stopping);
    if (!player.session) {
        return false;
    }
    player.session->Send({Actions::kSync, ToJson(SyncInfo{"Menu", 0, 0, ""})});
    return true;
}

void Lobby::CheckDrained() {
    if (stopping_ && matches_.empty() && drained_) {
        std::exchange(drained_, nullptr)();
    }
}

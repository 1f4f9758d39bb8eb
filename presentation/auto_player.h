#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ai/ai.h"
#include "engine/core/component.h"
#include "rules/move.h"

// Plays the local player's side with a second computer opponent, through the very path a
// player's tap takes (pick the piece up, test the move, execute it, set it down), so a
// computer-versus-computer match runs through the real match controller. Reports every move
// and the result through `report`.
class AutoPlayer : public engine::Component {
  public:
    float difficulty = 1.0f;
    uint64_t seed = 1;
    std::function<void(const std::string&)> report;

    // Set when the match it watched has ended.
    bool Finished() const { return finished_; }
    int Winner() const { return winner_; }
    int MovesPlayed() const { return moves_seen_; }

  protected:
    void Update() override;

  private:
    void ReportNewMoves();
    void StartSearch();
    void PlayLikeAPlayer(const Tafl::Move& move);

    std::shared_ptr<AI> ai_;
    bool searching_ = false;
    bool was_in_game_ = false;
    bool finished_ = false;
    int winner_ = -1;
    int moves_seen_ = 0;
    size_t seen_t0_ = 0;
    size_t seen_t1_ = 0;
};

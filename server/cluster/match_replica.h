#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/rules_match.h"
#include "server/map_catalogue.h"
#include "server/server_metrics.h"

// A process's own copy of one running match's referee, built from the moves Redis holds, on
// which the moves of its own players are checked before they are stored. Its last move may be
// tentative: checked here, not yet stored.
class MatchReplica {
  public:
    explicit MatchReplica(const MapCatalogue::Entry& map);

    // Starts again from `moves` (as "makemove" carries them); false and `why` when one does not
    // replay, the replica then holding the moves before it.
    bool Reset(const std::vector<std::string>& moves, std::string& why);

    struct Verdict {
        std::optional<Refusal> refusal;  // none: legal, played tentatively
        std::string why;                 // for the log
        std::string move;                // the move re-serialised, when legal
    };
    // A move of `team`'s player, checked as the lobby checks one.
    Verdict Check(int team, const std::string& value);
    // The tentative move was stored.
    void Confirm() { tentative_ = false; }
    // The tentative move was not stored: it is taken back.
    void Drop();
    // A move stored by another process; false and `why` when it does not play here.
    bool Add(const std::string& move, std::string& why);

    bool Tentative() const { return tentative_; }
    // Moves stored: all but a tentative one.
    size_t Stored() const { return moves_.size() - (tentative_ ? 1 : 0); }
    size_t Size() const { return moves_.size(); }
    const std::string& MoveAt(size_t index) const { return moves_[index]; }
    int TeamAt(size_t index) const { return teams_[index]; }
    // The "sync" value for `team`'s player (no tentative move may be pending).
    std::string Sync(int team) const;

  private:
    bool Play(const Tafl::Move& move, std::string& why);

    const MapCatalogue::Entry& map_;
    std::unique_ptr<RulesMatch> referee_;
    std::vector<std::string> moves_;
    std::vector<int> teams_;  // the side that made each move
    bool tentative_ = false;
};

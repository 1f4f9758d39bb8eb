#pragma once

#include <string>
#include <vector>

#include "rules/board_rules.h"
#include "rules/move_execution.h"

// A match played on the board model alone, with every rule of a match: the move execution the
// game uses, then the victory test, the history and the repetition count after each move, the
// trapped-side test at the start of each turn. The first win of a match decides it; nothing
// changes the result afterwards. Used by the board tool and the server.
class RulesMatch : private MoveObserver {
  public:
    // The attackers move first.
    explicit RulesMatch(Tafl::BoardPtr board);

    const BoardRules& Board() const { return rules_; }
    int CurrentTeam() const { return current_team_; }
    bool Active() const { return winner_ == Tafl::kNoTeam; }
    int Winner() const { return winner_; }
    const std::string& EndReason() const { return end_reason_; }

    // Plays `move` for the side on turn and appends one line per event (captures, escape,
    // fort, repetition, the end of the match). Returns "" when the move was played, else the
    // reason it was refused; a refused move changes nothing.
    std::string Play(const Tafl::Move& move, std::vector<std::string>& events);
    // The lines that starting the match produced (a side trapped from the start).
    const std::vector<std::string>& OpeningEvents() const { return opening_events_; }

  private:
    void BeforeMove(const Tafl::Move& move, const Tafl::PiecePtr& piece) override;
    void Capturing(const Tafl::Capture& capture, bool by_shield_wall) override;
    void FortCompleted(const Tafl::Move& move) override;

    void NewTurn();
    void TriggerWin(int team, const std::string& reason);
    void Event(std::string line) { events_->push_back(std::move(line)); }

    BoardRules rules_;
    int current_team_ = Tafl::kAttackers;
    int winner_ = Tafl::kNoTeam;
    std::string end_reason_;
    std::vector<std::string> opening_events_;
    std::vector<std::string>* events_ = &opening_events_;
};

// "Attacker" or "Defender".
std::string TeamName(int team);

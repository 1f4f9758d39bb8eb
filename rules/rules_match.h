#pragma once

#include <string>
#include <vector>

#include "rules/board_rules.h"
#include "rules/match_event.h"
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
    WinReason Reason() const { return reason_; }
    // Why the match ended, as a person reads it ("the King escaped"); "" while it goes on.
    std::string EndReason() const;

    // Plays `move` for the side on turn and appends what happened, in order: the move, its
    // captures, escape or fort, a repetition warning, the win, then the next turn. Returns ""
    // when the move was played, else the reason it was refused; a refused move changes nothing
    // and appends nothing.
    std::string Play(const Tafl::Move& move, std::vector<Tafl::MatchEvent>& events);
    // The same with one line per event that has one (see EventLine).
    std::string Play(const Tafl::Move& move, std::vector<std::string>& events);
    // What starting the match produced: the first turn, or a side trapped from the start.
    const std::vector<Tafl::MatchEvent>& OpeningMatchEvents() const { return opening_events_; }
    std::vector<std::string> OpeningEvents() const;

  private:
    void BeforeMove(const Tafl::Move& move, const Tafl::PiecePtr& piece) override;
    void Capturing(const Tafl::Capture& capture, bool by_shield_wall) override;
    void FortCompleted(const Tafl::Move& move) override;

    void NewTurn();
    void TriggerWin(int team, WinReason reason);
    void Event(Tafl::MatchEvent event) { events_->push_back(std::move(event)); }
    void PieceEvent(Tafl::MatchEventType type, const Tafl::Piece& piece, int x, int y);

    BoardRules rules_;
    int current_team_ = Tafl::kAttackers;
    int winner_ = Tafl::kNoTeam;
    WinReason reason_ = WinReason::Unspecified;
    std::vector<Tafl::MatchEvent> opening_events_;
    std::vector<Tafl::MatchEvent>* events_ = &opening_events_;
};

// "Attacker" or "Defender".
std::string TeamName(int team);

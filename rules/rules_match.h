#pragma once

#include <string>
#include <vector>

#include "rules/board_rules.h"
#include "rules/match_event.h"
#include "rules/position.h"

// The referee: a match played on a position with every rule of a match, the board's tiles kept
// in step. A move is checked, made (captures, then the shield wall on the board without them),
// tested for an exit, a fort and the board-wide victory, added to the history with its
// repetition count; each turn begins with the trapped-side test. The first win of a match
// decides it; nothing changes the result afterwards. Used by the board tool and the server.
class RulesMatch {
  public:
    // The attackers move first.
    explicit RulesMatch(Tafl::BoardPtr board);

    // The tiles and the history, in step with the position.
    const BoardRules& Board() const { return rules_; }
    const Tafl::Position& GetPosition() const { return position_; }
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
    // `team` leaves the match for `reason` (Resignation, OpponentGone, ServerDecided): the
    // other side wins. Appends the win; a match already over is left as it is.
    void Concede(int team, WinReason reason, std::vector<Tafl::MatchEvent>& events);
    // What starting the match produced: the first turn, or a side trapped from the start.
    const std::vector<Tafl::MatchEvent>& OpeningMatchEvents() const { return opening_events_; }
    std::vector<std::string> OpeningEvents() const;

  private:
    void MakeMove(const Tafl::Move& move);
    void TakeCaptures(const Tafl::Position::Captures& captures);
    void CheckBoardVictory();
    void CountRepetition(const Tafl::Move& move);
    void NewTurn();
    void TriggerWin(int team, WinReason reason);
    void Event(Tafl::MatchEvent event) { events_->push_back(std::move(event)); }
    void PieceEvent(Tafl::MatchEventType type, const Tafl::Piece& piece, int x, int y);

    BoardRules rules_;
    Tafl::Position position_;
    Tafl::Position::Captures captures_;
    int current_team_ = Tafl::kAttackers;
    int winner_ = Tafl::kNoTeam;
    WinReason reason_ = WinReason::Unspecified;
    std::vector<Tafl::MatchEvent> opening_events_;
    std::vector<Tafl::MatchEvent>* events_ = &opening_events_;
};

// "Attacker" or "Defender".
std::string TeamName(int team);

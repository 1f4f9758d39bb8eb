/*
 * Runs a match one move at a time: a move is checked, played, tested for a win and counted for
 * repetition, and then the turn passes if nobody has won. The board in rules_ and the faster
 * position_ hold the same game and must change together. The steps report through events_, which
 * points at the caller's list only during a call, and the first win declared is the one that
 * stands.
 */
#include "rules/rules_match.h"

#include "rules/move_legality.h"

using namespace Tafl;

namespace {

int Opponent(int team) {
    return (team + 1) % kNumTeams;
}

MatchEvent Of(MatchEventType type, int team) {
    MatchEvent e;
    e.type = type;
    e.team = team;
    return e;
}

}  // namespace

std::string TeamName(int team) {
    return team == kAttackers ? "Attacker" : "Defender";
}

RulesMatch::RulesMatch(BoardPtr board, int first_team) : current_team_(first_team) {
    rules_.board = std::move(board);
    // Built from rules_.board because the parameter has been moved from. AfterCustodial lists no
    // captured cell twice, which TakeCaptures needs, as it expects a piece on each.
    position_ = Position(*rules_.board, ShieldWallOrder::AfterCustodial);
    NewTurn();
}

std::string RulesMatch::EndReason() const {
    return Active() ? "" : ReasonText(reason_, winner_);
}

std::vector<std::string> RulesMatch::OpeningEvents() const {
    std::vector<std::string> lines;
    AppendEventLines(opening_events_, lines);
    return lines;
}

std::string RulesMatch::Play(const Move& move, std::vector<std::string>& events) {
    std::vector<MatchEvent> typed;
    std::string refusal = Play(move, typed);
    AppendEventLines(typed, events);
    return refusal;
}

std::string RulesMatch::Play(const Move& move, std::vector<MatchEvent>& events) {
    if (!Active()) {
        return "The match is over";
    }
    // A refusal returns before events_ is redirected or a piece moves.
    if (std::string refusal = CheckLegalMove(rules_, move, current_team_); !refusal.empty()) {
        return refusal;
    }
    events_ = &events;
    MakeMove(move);
    CheckBoardVictory();
    // Runs even when the move has just won, so the history still gets the winning move.
    CountRepetition(move);
    if (Active()) {
        current_team_ = Opponent(current_team_);
        NewTurn();
    }
    // Pointed back so that no pointer to the caller's list outlives the call.
    events_ = &opening_events_;
    return "";
}

void RulesMatch::Concede(int team, WinReason reason, std::vector<MatchEvent>& events) {
    events_ = &events;
    TriggerWin(team == kAttackers ? kDefenders : kAttackers, reason);
    events_ = &opening_events_;
}

void RulesMatch::MakeMove(const Move& move) {
    const PiecePtr piece = rules_.GetPieceAt(move.from.x, move.from.y);
    MatchEvent moved = Of(MatchEventType::Moved, current_team_);
    moved.move = move;
    moved.piece_type = piece->type;
    Event(std::move(moved));
    const int to = position_.Cell(move.to.x, move.to.y);
    // The exit declares the escape before anything moves.
    if (position_.IsExit(to)) {
        PieceEvent(MatchEventType::Escaped, *piece, move.to.x, move.to.y);
        TriggerWin(piece->team, WinReason::KingEscaped);
    }
    // position_ drops the captured pieces here, while their tiles keep them until TakeCaptures has
    // reported them.
    position_.MakeMove(position_.Cell(move.from.x, move.from.y), to, captures_);
    rules_.GetTileAt(move.to.x, move.to.y).piece = piece;
    rules_.RemovePieceAt(move.from.x, move.from.y);
    TakeCaptures(captures_);
    // Tested after the captures, since a removed piece can open or complete the enclosure. A piece
    // other than a King fails the test by itself.
    if (position_.GetRules().defenders_fort && position_.CheckDefendersFort(to)) {
        PieceEvent(MatchEventType::Fort, *piece, move.to.x, move.to.y);
        TriggerWin(current_team_, WinReason::KingInFort);
    }
}

void RulesMatch::TakeCaptures(const Position::Captures& captures) {
    for (size_t i = 0; i < captures.cells.size(); ++i) {
        const int x = position_.X(captures.cells[i]);
        const int y = position_.Y(captures.cells[i]);
        const PiecePtr taken = rules_.GetPieceAt(x, y);
        // With custodial = 1 and three cells, index 0 is a custodial capture and 1 and 2 belong to
        // the shield wall.
        const bool wall = i >= captures.custodial;
        PieceEvent(wall ? MatchEventType::ShieldWall : MatchEventType::Captured, *taken, x, y);
        rules_.RemovePieceAt(x, y);
        if (taken->IsKing()) {
            // The loop carries on after the win so that the remaining captures leave the tiles
            // too.
            TriggerWin(current_team_, WinReason::KingCaptured);
        }
    }
}

void RulesMatch::CheckBoardVictory() {
    const int winner = position_.Victory();
    if (winner == kNoTeam)
        return;
    // Either the loser has no pieces left, or a King stands on the edge.
    const int loser_side = winner == kAttackers ? kDefenders : kAttackers;
    // If a King is on the edge and the other side is also empty, the reason given is NoPiecesLeft.
    TriggerWin(winner, position_.SideCount(loser_side) > 0 ? WinReason::KingReachedEdge
                                                           : WinReason::NoPiecesLeft);
}

void RulesMatch::CountRepetition(const Move& move) {
    rules_.AddToHistory(move, current_team_);
    const int repetition = rules_.GetRepetition(current_team_);
    if (repetition >= 2) {
        MatchEvent warning = Of(MatchEventType::RepetitionWarning, current_team_);
        warning.move = move;
        warning.count = repetition;
        Event(std::move(warning));
    }
    // A count of 3 gives the warning as well as the loss, which falls on the team that just moved.
    if (repetition >= 3) {
        TriggerWin(Opponent(current_team_), WinReason::Repetition);
    }
}

void RulesMatch::PieceEvent(MatchEventType type, const Piece& piece, int x, int y) {
    // The event carries the piece's own team, so a capture names the victim's side, not the
    // mover's.
    MatchEvent e = Of(type, piece.team);
    e.square = Point(x, y);
    e.piece_type = piece.type;
    Event(std::move(e));
}

void RulesMatch::NewTurn() {
    if (!position_.CanMove(current_team_)) {
        // A team that cannot move loses as its turn starts, even on the opening turn, and gets no
        // TurnBegan event.
        TriggerWin(Opponent(current_team_), WinReason::NoMove);
    } else {
        Event(Of(MatchEventType::TurnBegan, current_team_));
    }
}

void RulesMatch::TriggerWin(int team, WinReason reason) {
    if (!Active()) {
        return;
    }
    winner_ = team;
    reason_ = reason;
    MatchEvent won = Of(MatchEventType::Won, team);
    won.reason = reason;
    Event(std::move(won));
}

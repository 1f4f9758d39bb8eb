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

RulesMatch::RulesMatch(BoardPtr board) {
    rules_.board = std::move(board);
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
    if (std::string refusal = CheckLegalMove(rules_, move, current_team_); !refusal.empty()) {
        return refusal;
    }
    events_ = &events;
    ExecuteMove(rules_, move, *this);

    const int board_winner = rules_.CheckVictory();
    if (board_winner != kNoTeam) {
        // Either the loser has no pieces left, or a King stands on the edge.
        bool loser_has_pieces = false;
        for (const TilePtr& tile : rules_.GetTiles()) {
            const PiecePtr& p = tile->piece;
            loser_has_pieces =
                loser_has_pieces ||
                (p != nullptr && (p->team == kAttackers) == (board_winner != kAttackers));
        }
        TriggerWin(board_winner,
                   loser_has_pieces ? WinReason::KingReachedEdge : WinReason::NoPiecesLeft);
    }
    rules_.AddToHistory(move, current_team_);
    const int repetition = rules_.GetRepetition(current_team_);
    if (repetition >= 2) {
        MatchEvent warning = Of(MatchEventType::RepetitionWarning, current_team_);
        warning.move = move;
        warning.count = repetition;
        Event(std::move(warning));
    }
    if (repetition >= 3) {
        TriggerWin(Opponent(current_team_), WinReason::Repetition);
    }
    if (Active()) {
        current_team_ = Opponent(current_team_);
        NewTurn();
    }
    events_ = &opening_events_;
    return "";
}

void RulesMatch::PieceEvent(MatchEventType type, const Piece& piece, int x, int y) {
    MatchEvent e = Of(type, piece.team);
    e.square = Point(x, y);
    e.piece_type = piece.type;
    Event(std::move(e));
}

void RulesMatch::BeforeMove(const Move& move, const PiecePtr& piece) {
    MatchEvent moved = Of(MatchEventType::Moved, current_team_);
    moved.move = move;
    moved.piece_type = piece->type;
    Event(std::move(moved));
    const ObjectPtr fixture = rules_.GetObjectAt(move.to.x, move.to.y);
    if (fixture != nullptr && fixture->type == kExit) {
        PieceEvent(MatchEventType::Escaped, *piece, move.to.x, move.to.y);
        TriggerWin(piece->team, WinReason::KingEscaped);
    }
}

void RulesMatch::Capturing(const Capture& capture, bool by_shield_wall) {
    PieceEvent(by_shield_wall ? MatchEventType::ShieldWall : MatchEventType::Captured,
               *capture.piece, capture.x, capture.y);
    if (capture.piece->IsKing()) {
        TriggerWin(current_team_, WinReason::KingCaptured);
    }
}

void RulesMatch::FortCompleted(const Move& move) {
    PieceEvent(MatchEventType::Fort, *rules_.GetPieceAt(move.to.x, move.to.y), move.to.x,
               move.to.y);
    TriggerWin(current_team_, WinReason::KingInFort);
}

void RulesMatch::NewTurn() {
    if (rules_.TeamSurround(current_team_)) {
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

#include "rules/rules_match.h"

#include "rules/move_legality.h"

using namespace Tafl;

namespace {

// People read sides, not team numbers: "attacker", "defender" (any team but 0).
std::string Side(int team) {
    return team == kAttackers ? "attacker" : "defender";
}

std::string Describe(const Piece& piece, int x, int y) {
    return Side(piece.team) + " " + piece.type + " at " + Point(x, y).ToString();
}

}  // namespace

std::string TeamName(int team) {
    return team == kAttackers ? "Attacker" : "Defender";
}

RulesMatch::RulesMatch(BoardPtr board) {
    rules_.board = std::move(board);
    NewTurn();
}

std::string RulesMatch::Play(const Move& move, std::vector<std::string>& events) {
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
        const bool no_attackers = board_winner == kDefenders && [&] {
            for (const TilePtr& tile : rules_.GetTiles()) {
                if (tile->piece != nullptr && tile->piece->team == kAttackers)
                    return false;
            }
            return true;
        }();
        const bool king_out = board_winner == kDefenders && !no_attackers;
        TriggerWin(board_winner, king_out       ? "the King reached the edge"
                                 : no_attackers ? "the attackers have no pieces left"
                                                : "the defenders have no pieces left");
    }
    rules_.AddToHistory(move, current_team_);
    const int repetition = rules_.GetRepetition(current_team_);
    if (repetition >= 2) {
        Event("repetition: " + Side(current_team_) + " played " + move.ToString() + " for the " +
              std::to_string(repetition) +
              (repetition == 2   ? "nd"
               : repetition == 3 ? "rd"
                                 : "th") +
              " time");
    }
    if (repetition >= 3) {
        TriggerWin((current_team_ + 1) % kNumTeams, "the other side repeated its move");
    }
    if (Active()) {
        current_team_ = (current_team_ + 1) % kNumTeams;
        NewTurn();
    }
    events_ = &opening_events_;
    return "";
}

void RulesMatch::BeforeMove(const Move& move, const PiecePtr& piece) {
    const ObjectPtr fixture = rules_.GetObjectAt(move.to.x, move.to.y);
    if (fixture != nullptr && fixture->type == kExit) {
        Event("exit: " + Describe(*piece, move.to.x, move.to.y));
        TriggerWin(piece->team, "the King escaped");
    }
}

void RulesMatch::Capturing(const Capture& capture, bool by_shield_wall) {
    Event(std::string(by_shield_wall ? "shield wall" : "capture") + ": " +
          Describe(*capture.piece, capture.x, capture.y));
    if (capture.piece->IsKing()) {
        TriggerWin(current_team_, "the King was captured");
    }
}

void RulesMatch::FortCompleted(const Move& move) {
    Event("fort: " + Describe(*rules_.GetPieceAt(move.to.x, move.to.y), move.to.x, move.to.y));
    TriggerWin(current_team_, "the King is in a fort");
}

void RulesMatch::NewTurn() {
    if (rules_.TeamSurround(current_team_)) {
        TriggerWin((current_team_ + 1) % kNumTeams, "the " + Side(current_team_) + "s cannot move");
    }
}

void RulesMatch::TriggerWin(int team, const std::string& reason) {
    if (!Active()) {
        return;
    }
    winner_ = team;
    end_reason_ = reason;
    Event("win: " + Side(team) + ", " + reason);
}

#pragma once

#include <string>
#include <vector>

#include "rules/move.h"
#include "rules/types.h"
#include "rules/win_reason.h"

namespace Tafl {

// What the referee saw happen in a match, in the order it happened.
enum class MatchEventType {
    TurnBegan,          // `team` is on turn
    Moved,              // `team` moved its `piece_type` by `move`
    Captured,           // a custodial capture took the piece on `square`
    ShieldWall,         // a shield wall took the piece on `square`
    Escaped,            // the King entered the exit on `square`
    Fort,               // the King moved into a fort on `square`
    RepetitionWarning,  // `team` played `move` for the `count`th time in a row
    Won,                // `team` won the match for `reason`; nothing follows
};

struct MatchEvent {
    MatchEventType type = MatchEventType::TurnBegan;
    // The side on turn, that moved or repeated, that won; for a taken, escaped or fort piece,
    // the piece's own team.
    int team = kNoTeam;
    Move move;
    Point square;
    std::string piece_type;
    int count = 0;
    WinReason reason = WinReason::Unspecified;

    bool operator==(const MatchEvent&) const = default;
};

// The line a person reads for an event ("capture: attacker Swede at (3, 1)",
// "win: defender, the King escaped"); "" for the events that have none (a turn, a move).
std::string EventLine(const MatchEvent& event);
// Why `winner` won, as the lines and the referee's EndReason() put it.
std::string ReasonText(WinReason reason, int winner);
// "attacker" or "defender" (any team but 0).
std::string SideName(int team);
// Appends the line of every event that has one.
void AppendEventLines(const std::vector<MatchEvent>& events, std::vector<std::string>& lines);

}  // namespace Tafl

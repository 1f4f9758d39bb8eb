/*
 * Turns match events into the text lines a person reads. EventLine picks the wording by event type
 * and builds on Describe for pieces on squares, SideName for teams and ReasonText for the end of a
 * match. An empty string means the event has no line, and AppendEventLines relies on that to skip
 * turns and plain moves.
 */
#include "rules/match_event.h"

namespace Tafl {

namespace {

std::string Describe(const MatchEvent& e) {
    return SideName(e.team) + " " + e.piece_type + " at " + e.square.ToString();
}

std::string Ordinal(int n) {
    return std::to_string(n) + (n == 2 ? "nd" : n == 3 ? "rd" : "th");
}

}  // namespace

std::string SideName(int team) {
    return team == kAttackers ? "attacker" : "defender";
}

std::string ReasonText(WinReason reason, int winner) {
    // The event names the winner, while several reasons are worded about the loser, so the other
    // side is worked out first: an attacker win by NoMove reads "the defenders cannot move".
    const std::string loser = SideName(winner == kAttackers ? kDefenders : kAttackers);
    switch (reason) {
        case WinReason::KingReachedEdge:
            return "the King reached the edge";
        case WinReason::KingEscaped:
            return "the King escaped";
        case WinReason::KingInFort:
            return "the King is in a fort";
        case WinReason::KingCaptured:
            return "the King was captured";
        case WinReason::NoPiecesLeft:
            return "the " + loser + "s have no pieces left";
        case WinReason::NoMove:
            return "the " + loser + "s cannot move";
        case WinReason::Repetition:
            return "the other side repeated its move";
        case WinReason::Resignation:
            return "the " + loser + " resigned";
        case WinReason::OpponentGone:
            return "the " + loser + " left the match";
        // These two say nothing a reader could use, so they leave the switch and share the neutral
        // sentence below.
        case WinReason::ServerDecided:
        case WinReason::Unspecified:
            break;
    }
    return "the match was decided";
}

std::string EventLine(const MatchEvent& e) {
    switch (e.type) {
        case MatchEventType::TurnBegan:
        case MatchEventType::Moved:
            return "";
        case MatchEventType::Captured:
            return "capture: " + Describe(e);
        case MatchEventType::ShieldWall:
            return "shield wall: " + Describe(e);
        case MatchEventType::Escaped:
            return "exit: " + Describe(e);
        case MatchEventType::Fort:
            return "fort: " + Describe(e);
        case MatchEventType::RepetitionWarning:
            return "repetition: " + SideName(e.team) + " played " + e.move.ToString() +
                   " for the " + Ordinal(e.count) + " time";
        case MatchEventType::Won:
            // For a win, `team` is the winner, which is what ReasonText expects.
            return "win: " + SideName(e.team) + ", " + ReasonText(e.reason, e.team);
    }
    return "";
}

void AppendEventLines(const std::vector<MatchEvent>& events, std::vector<std::string>& lines) {
    for (const MatchEvent& e : events) {
        // Lines are added behind what `lines` already holds, in event order.
        if (std::string line = EventLine(e); !line.empty())
            lines.push_back(std::move(line));
    }
}

}  // namespace Tafl

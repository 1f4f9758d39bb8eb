/*
 * Words the reason a match ended as a short text without a full stop, naming the loser where the
 * reason depends on the side.
 */
#include "match/win_reason.h"

std::string ResultReason(WinReason reason, const std::string& loser) {
    switch (reason) {
        case WinReason::Unspecified:
            return "";
        case WinReason::KingReachedEdge:
            return "The King reached the edge";
        case WinReason::KingEscaped:
            return "The King escaped";
        case WinReason::KingInFort:
            return "The King is safe in a fort";
        case WinReason::KingCaptured:
            return "The King was captured";
        case WinReason::NoPiecesLeft:
            // The name is put in as given: "Red" makes "No Red pieces left".
            return "No " + loser + " pieces left";
        case WinReason::NoMove:
            return loser + " could not move";
        case WinReason::Repetition:
            return loser + " repeated a move three times";
        case WinReason::Resignation:
            return loser + " resigned";
        case WinReason::OpponentGone:
            return "The opponent left the match";
        case WinReason::ServerDecided:
            return "Decided by the server";
    }
    // Reached by a value with no case above, which gets the same empty text as Unspecified.
    return "";
}

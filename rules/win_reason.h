#pragma once

// Why a match ended; the result card says it under the winner.
enum class WinReason {
    Unspecified,
    KingReachedEdge,  // without corner exits, any edge square
    KingEscaped,      // onto an exit
    KingInFort,
    KingCaptured,
    NoPiecesLeft,   // the losing side has none
    NoMove,         // the side on turn could not move
    Repetition,     // the losing side played the same move a third time
    Resignation,    // the losing side gave up
    OpponentGone,   // online: the opponent left the match and stayed away
    ServerDecided,  // online: the server's word, with no cause known here
};

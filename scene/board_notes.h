#pragma once

#include "ui/view_options.h"

namespace engine {
class Engine;
}

// What the board shows of the match besides its pieces, in engine's scene (after the board
// scene): the journal of moves "Move Journal", the marks of the last move "Last Move" (two
// children "From" and "To" on the sorting layer Markers, under the path markers) and the
// coordinates "Coordinates" along the edges.
void BuildBoardNotes(engine::Engine& engine);

// The two palettes of the sides and markers. The colour-blind one keeps every pair apart for
// protanopia, deuteranopia and tritanopia: the attackers a deep blue, the defenders ivory,
// the path markers gold and the last move a sky blue.
BoardColours StandardBoardColours();
BoardColours ColourBlindBoardColours();

/*
 * Answers capture, fort and victory questions by converting tiles into a Position and asking that.
 * Each query builds its own Position, so it sees the tiles as they are at that moment and leaves
 * them unchanged. Capture results are translated back from cells to the pieces on the given tiles.
 */
#include "rules/board_rules.h"

using namespace Tafl;

// The tiles' rule operations ask the position; only the pieces handed back are the tiles' own.

Position BoardRules::PositionOf(const Tiles& board_state) const {
    Position position;
    position.Build(board_state, board->width, board->height, board->rules,
                   ShieldWallOrder::AfterCustodial);
    return position;
}

std::vector<Capture> BoardRules::CheckCapture(int x, int y, const Tiles& board_state) const {
    std::vector<Capture> captures;
    AppendCaptures(x, y, board_state, captures);
    return captures;
}

std::vector<Capture> BoardRules::CheckShieldWall(int x, int y, const Tiles& board_state) const {
    std::vector<Capture> captures;
    AppendShieldWall(x, y, board_state, captures);
    return captures;
}

void BoardRules::AppendCaptures(int x, int y, const Tiles& board_state,
                                std::vector<Capture>& out) const {
    AppendFound(&Position::AppendCustodial, x, y, board_state, out);
}

void BoardRules::AppendShieldWall(int x, int y, const Tiles& board_state,
                                  std::vector<Capture>& out) const {
    AppendFound(&Position::AppendShieldWall, x, y, board_state, out);
}

// Call it once the moved piece stands on (x, y): the side that captures is read from that square,
// not passed in.
void BoardRules::AppendFound(CaptureTest test, int x, int y, const Tiles& board_state,
                             std::vector<Capture>& out) const {
    const Position position = PositionOf(board_state);
    const int cell = position.Cell(x, y);
    Position::Captures captures;
    (position.*test)(cell, position.PieceAt(cell).team, captures);
    for (const uint16_t c : captures.cells) {
        const int cx = position.X(c);
        const int cy = position.Y(c);
        // The piece comes from board_state, not the live board, so a search gets the objects of
        // its own tiles. On a board 11 wide, (3, 2) is slot 3 + 2 * 11 = 25.
        out.emplace_back(board_state[size_t(Index(cx, cy))]->piece, cx, cy);
    }
}

bool BoardRules::CheckDefendersFort(int x, int y, const Tiles& board_state) const {
    const Position position = PositionOf(board_state);
    return position.CheckDefendersFort(position.Cell(x, y));
}

// Surrounded here means that the team has no move left on the live tiles.
bool BoardRules::TeamSurround(int team) const {
    return !PositionOf(board->tiles).CanMove(team);
}

int BoardRules::CheckVictory() const {
    return PositionOf(board->tiles).Victory();
}

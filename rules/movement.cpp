/*
 * Answers the movement questions of the rules: whether a path is straight and clear, whether a
 * piece may stop on a square, which squares are neighbours, and which edge a square lies on.
 * ValidateMove looks at pieces alone and CanEnter at the destination's fixture too, so a full
 * check such as CheckLegalMove needs both.
 */
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "rules/board_rules.h"

using namespace Tafl;

namespace {

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// Fixtures that only the King may stop on, in the order they are tested.
constexpr std::array<std::string_view, 2> kKingOnly{kKingsThrone, kExit};

}  // namespace

bool BoardRules::ValidateMove(Vector2 from, Vector2 to) const {
    const int dx = static_cast<int>(std::trunc(to.x - from.x));
    const int dy = static_cast<int>(std::trunc(to.y - from.y));
    // For a straight move one of the two distances is zero, so the larger one is the number of
    // steps.
    const int n = std::max(std::abs(dx), std::abs(dy));
    const int fx = static_cast<int>(std::trunc(from.x));
    const int fy = static_cast<int>(std::trunc(from.y));
    if (GetPieceAt(fx, fy) == nullptr) {
        return false;
    }
    const int sx = Sign(dx);
    const int sy = Sign(dy);
    bool straight = false;
    for (size_t d = 0; d < orth_directions.size(); d += 2) {
        // The directions are stored as flat x, y pairs. A diagonal has signs such as (1, 1) and a
        // move that stays put has (0, 0), so neither matches an orthogonal direction.
        straight = straight || (orth_directions[d] == sx && orth_directions[d + 1] == sy);
    }
    if (!straight) {
        return false;
    }
    // Starts at 1 to pass over the moving piece and includes the destination: (3, 0) to (3, 4)
    // tests rows 1 to 4 of column 3.
    for (int k = 1; k <= n; ++k) {
        if (GetPieceAt(fx + k * sx, fy + k * sy) != nullptr) {
            return false;
        }
    }
    return true;
}

bool BoardRules::CanEnter(const Tile& tile, const Piece& piece) const {
    if (tile.piece != nullptr) {
        return false;
    }
    if (tile.obj == nullptr) {
        return true;
    }
    // Other kinds of fixture admit whichever piece arrives.
    for (std::string_view name : kKingOnly) {
        if (tile.obj->type == name && piece.type != kKing) {
            return false;
        }
    }
    return true;
}

bool BoardRules::CanMove(int x, int y, const Piece& piece) const {
    for (const TilePtr& square : AdjacentTiles(x, y)) {
        if (CanEnter(*square, piece)) {
            return true;
        }
    }
    return false;
}

std::vector<TilePtr> BoardRules::AdjacentTiles(int x, int y) const {
    return AdjacentTiles(x, y, board->tiles);
}

// Returns the neighbours in the order of the directions, fewer at the rim. `board_state` must have
// the dimensions of the board being played, because squares are indexed by that board's size.
std::vector<TilePtr> BoardRules::AdjacentTiles(int x, int y, const Tiles& board_state) const {
    std::vector<TilePtr> result;
    result.reserve(4);
    for (size_t d = 0; d < orth_directions.size(); d += 2) {
        const int nx = x + orth_directions[d];
        const int ny = y + orth_directions[d + 1];
        if (Inside(nx, ny)) {
            result.push_back(board_state[Index(nx, ny)]);
        }
    }
    return result;
}

bool BoardRules::AtEdge(int x, int y) const {
    return x == 0 || y == 0 || x == board->width - 1 || y == board->height - 1;
}

// Gives the outward direction of the edge, or (0, 0) inside the board. CheckDefendersFort compares
// these values, so for a King at (5, 0) the corner (0, 0) already counts as another edge.
Vector2Int BoardRules::AdjacentEdge(int x, int y) const {
    // A corner reports its left or right edge: the column tests come first.
    if (x == 0)
        return {-1, 0};
    if (x == board->width - 1)
        return {1, 0};
    if (y == 0)
        return {0, -1};
    if (y == board->height - 1)
        return {0, 1};
    return {0, 0};
}

#include <bit>

#include "rules/position.h"

namespace Tafl {

void Position::GenerateMoves(int team, std::vector<PackedMove>& out) const {
    for (int y = 0; y < height_; ++y) {
        int c = Cell(0, y);
        for (int x = 0; x < width_; ++x, ++c) {
            const uint16_t id = cells_[size_t(c)];
            if (id == kEmpty || pieces_[id].team != team)
                continue;
            const bool king = pieces_[id].kind == kKingPiece;
            for (const int d : dir_) {
                // The border is never empty, so the slide stops at the edge. A fixture does
                // not stop it, but only the King may end there.
                for (int t = c + d; cells_[size_t(t)] == kEmpty; t += d) {
                    if (king || (fixtures_[size_t(t)] & kHasObject) == 0)
                        out.push_back(PackMove(c, t));
                }
            }
        }
    }
}

namespace {

// The squares of a line reached from `at` before the first occupied one on either side.
uint32_t LineReach(uint32_t occupied, int at) {
    const uint32_t below = occupied & ((uint32_t(1) << at) - 1);
    const uint32_t above = occupied & ~((uint32_t(2) << at) - 1);
    // From just above the nearest piece below, up to just below the nearest piece above.
    const uint32_t from = below == 0 ? 1 : uint32_t(2) << (31 - std::countl_zero(below));
    const uint32_t to = above == 0 ? ~uint32_t(0) : (above & -above) - 1;
    return (to & ~(from - 1)) & ~(uint32_t(1) << at);
}

}  // namespace

size_t Position::CountLineMoves(int cell, bool king) const {
    const int x = X(cell);
    const int y = Y(cell);
    // Bits beyond the line's length are set in the occupancy, so no reach passes the edge.
    const uint32_t row_edge = ~uint32_t(0) << width_;
    const uint32_t column_edge = ~uint32_t(0) << height_;
    uint32_t row = LineReach(rows_[size_t(y)] | row_edge, x);
    uint32_t column = LineReach(columns_[size_t(x)] | column_edge, y);
    if (!king) {
        row &= ~row_fixtures_[size_t(y)];
        column &= ~column_fixtures_[size_t(x)];
    }
    return size_t(std::popcount(row) + std::popcount(column));
}

size_t Position::CountMoves(int team) const {
    size_t n = 0;
    for (const uint16_t id : side_pieces_[team == kAttackers ? 0 : 1]) {
        const int c = piece_cell_[id];
        if (c == 0 || pieces_[id].team != team)
            continue;
        const bool king = pieces_[id].kind == kKingPiece;
        if (masked_) {
            n += CountLineMoves(c, king);
            continue;
        }
        for (const int d : dir_) {
            for (int t = c + d; cells_[size_t(t)] == kEmpty; t += d)
                n += king || (fixtures_[size_t(t)] & kHasObject) == 0;
        }
    }
    return n;
}

bool Position::CanMove(int team) const {
    for (size_t id = 1; id < pieces_.size(); ++id) {
        const int c = piece_cell_[id];
        if (c == 0 || pieces_[id].team != team)
            continue;
        const bool king = pieces_[id].kind == kKingPiece;
        for (const int d : dir_) {
            const int n = c + d;
            if (cells_[size_t(n)] == kEmpty && (king || (fixtures_[size_t(n)] & kKingOnly) == 0))
                return true;
        }
    }
    return false;
}

}  // namespace Tafl

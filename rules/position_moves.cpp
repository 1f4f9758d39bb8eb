/*
 * Lists, counts and tests the moves of one team, whose pieces slide along a row or column until
 * something blocks them. Listing walks the board square by square, which fixes the generation
 * order; counting and the mobility test walk the side's piece list instead, as order does not
 * matter there. On masked boards the count is bit arithmetic on each line's occupancy, so the
 * masks must agree with the cells.
 */
#include <bit>

#include "rules/position.h"

namespace Tafl {

template <class Emit>
void Position::ForEachMove(int team, Emit emit) const {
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
                        emit(PackMove(c, t));
                }
            }
        }
    }
}

void Position::GenerateMoves(int team, std::vector<PackedMove>& out) const {
    ForEachMove(team, [&out](PackedMove m) { out.push_back(m); });
}

size_t Position::GenerateMoves(int team, PackedMove* out) const {
    size_t n = 0;
    ForEachMove(team, [out, &n](PackedMove m) { out[n++] = m; });
    return n;
}

namespace {

// Free squares on either side of `at` in a line whose `occupied` mask has the bits past its
// end set, leaving out the squares of `barred` (fixtures, for all but the King).
int LineMoves(uint32_t occupied, int at, uint32_t barred) {
    const uint32_t below = occupied & ((uint32_t(1) << at) - 1);
    const uint32_t above = occupied & ~((uint32_t(2) << at) - 1);  // never empty
    // With pieces on squares 2 and 4 of a 9-wide row and `at` = 4, low is 2 and high is 9, the
    // first bit past the end, so n = 9 - 2 - 2 = 5: squares 3, 5, 6, 7 and 8.
    const int low = below == 0 ? -1 : 31 - std::countl_zero(below);
    const int high = std::countr_zero(above);
    int n = high - low - 2;
    if (barred != 0) {
        const uint32_t under_high = (uint32_t(1) << high) - 1;
        const uint32_t to_low = low < 0 ? 0 : (uint32_t(2) << low) - 1;
        // The piece's own square was never counted in n, so a fixture under it must not be
        // subtracted.
        n -= std::popcount(barred & under_high & ~to_low & ~(uint32_t(1) << at));
    }
    return n;
}

}  // namespace

size_t Position::CountLineMoves(int cell, bool king) const {
    const int x = X(cell);
    const int y = Y(cell);
    // The bits from the width up act as the blocker past the end. The shift is defined only for
    // widths below 32, which the masked limit of 31 respects.
    const uint32_t row = rows_[size_t(y)] | ~uint32_t(0) << width_;
    const uint32_t column = columns_[size_t(x)] | ~uint32_t(0) << height_;
    const uint32_t row_barred = king ? 0 : row_fixtures_[size_t(y)];
    const uint32_t column_barred = king ? 0 : column_fixtures_[size_t(x)];
    return size_t(LineMoves(row, x, row_barred) + LineMoves(column, y, column_barred));
}

size_t Position::CountMoves(int team) const {
    size_t n = 0;
    for (const uint16_t id : side_pieces_[team == kAttackers ? 0 : 1]) {
        const int c = piece_cell_[id];
        // Cell 0 is a border corner, so it can mark a taken piece. The second list mixes every
        // team but the attackers, hence the team test.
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
    for (const uint16_t id : side_pieces_[team == kAttackers ? 0 : 1]) {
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

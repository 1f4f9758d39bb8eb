#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rules/board.h"
#include "rules/move.h"

namespace Strong {

// A move as (from cell << 16 | to cell); 0 is no move.
using PackedMove = uint32_t;
inline int From(PackedMove m) {
    return int(m >> 16);
}
inline int To(PackedMove m) {
    return int(m & 0xFFFF);
}
inline PackedMove Pack(int from, int to) {
    return PackedMove(from) << 16 | PackedMove(to);
}

// Enough for any position of the largest board the engine takes.
inline constexpr int kMaxMoves = 4096;
inline constexpr int kMaxSide = 26;

struct MoveList {
    std::array<PackedMove, kMaxMoves> moves;
    int size = 0;
    // A piece of the side could step onto a neighbouring square: a side without such a step
    // counts as trapped, even when a piece could slide across a fixture it may not stop on.
    bool can_step = false;
};

// What a move decided by the board alone (repetition is the search's business).
enum class Outcome : uint8_t { None, MoverWins, OtherWins };

// The engine's compact board: one byte per cell inside a border of off-board cells, fixtures
// beside it, an incremental Zobrist hash and piece counts. Make and undo touch only fixed-size
// records, so the search allocates nothing per node. It plays every rule of a match: custodial
// captures (the King by enclosure when that rule is on), the shield wall after them, exits,
// forts, the King on the edge without corner exits and a side left without pieces.
class Position {
  public:
    static constexpr uint8_t kEmpty = 0;
    static constexpr uint8_t kTeamMask = 3;  // 1 attackers, 2 defenders, 3 off the board
    static constexpr uint8_t kOff = 3;
    static constexpr uint8_t kKing = 4;
    static constexpr uint8_t kCaptures = 8;  // closes a capture as the far partner

    enum Fixture : uint8_t { kKingOnly = 1, kHostile = 2, kExitSquare = 4 };

    struct Undo {
        PackedMove move = 0;
        uint64_t hash = 0;
        int king_cell = 0;
        int kings_on_edge = 0;
        int count = 0;
        std::array<uint16_t, 32> cells{};
        std::array<uint8_t, 32> codes{};
    };

    // Throws std::invalid_argument for a board the engine cannot take (wider than kMaxSide).
    void Build(const Tafl::Board& board, int side_to_move);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }
    int Cell(int x, int y) const { return (y + 1) * stride_ + x + 1; }
    int Cells() const { return int(cells_.size()); }
    int X(int cell) const { return cell % stride_ - 1; }
    int Y(int cell) const { return cell / stride_ - 1; }
    uint8_t At(int cell) const { return cells_[size_t(cell)]; }
    uint8_t FixtureAt(int cell) const { return fix_[size_t(cell)]; }
    static int TeamOf(uint8_t code) { return (code & kTeamMask) - 1; }
    const Tafl::Rules& Rules() const { return rules_; }
    const std::array<int, 4>& Directions() const { return dir_; }
    int SideToMove() const { return side_; }
    uint64_t Hash() const { return hash_; }
    int Count(int team) const { return count_[size_t(team)]; }
    // The defenders' King's cell, 0 when there is none.
    int KingCell() const { return king_cell_; }
    bool AtEdge(int cell) const {
        const int x = X(cell), y = Y(cell);
        return x == 0 || y == 0 || x == width_ - 1 || y == height_ - 1;
    }
    // May a piece with `code` stop on the empty `cell`.
    bool MayStop(uint8_t code, int cell) const {
        return (code & kKing) != 0 || (fix_[size_t(cell)] & kKingOnly) == 0;
    }

    void Generate(MoveList& out) const;
    // Plays `move` for the side to move, records what undoes it and tells what it decided.
    Outcome Make(PackedMove move, Undo& undo);
    void Unmake(const Undo& undo);

    // Would `move` take something by custodial capture (the shield wall is not looked at).
    bool Captures(PackedMove move) const;
    bool Fort(int cell) const;

    Tafl::Move ToMove(PackedMove m) const;
    PackedMove FromMove(const Tafl::Move& m) const;

  private:
    bool Hostile(int cell, int team) const;
    bool KingEnclosed(int cell) const;
    void Custodial(int to, int team, Undo& undo);
    void ShieldWall(int to, int team, Undo& undo);
    void Remove(int cell, Undo& undo);
    void Put(int cell, uint8_t code);
    void Clear(int cell);
    uint64_t Key(int cell, uint8_t code) const { return keys_[size_t(cell) * 8 + (code & 7)]; }
    int EdgeOf(int cell) const;
    int FirstKingOnEdge() const;

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    Tafl::Rules rules_;
    std::array<int, 4> dir_{};  // left, up, right, down
    std::vector<uint8_t> cells_;
    std::vector<uint8_t> fix_;
    std::vector<uint64_t> keys_;
    uint64_t side_key_ = 0;
    uint64_t hash_ = 0;
    int side_ = 0;
    std::array<int, 2> count_{};
    int king_cell_ = 0;
    int kings_on_edge_ = 0;
};

}  // namespace Strong

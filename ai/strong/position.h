#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rules/board.h"
#include "rules/move.h"
#include "rules/position.h"

namespace Strong {

// A move as (from cell << 16 | to cell); 0 is no move.
using PackedMove = Tafl::PackedMove;
inline int From(PackedMove m) {
    return Tafl::MoveFrom(m);
}
inline int To(PackedMove m) {
    return Tafl::MoveTo(m);
}
inline PackedMove Pack(int from, int to) {
    return Tafl::PackMove(from, to);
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

// The search's view of the rules' own position: a byte per cell naming team, King and whether
// the piece captures, the side counts, the defenders' King and the outcome of a move. Every
// rule (moves, captures, escapes, forts, victory) is Tafl::Position's; this only reads it.
class Position {
  public:
    static constexpr uint8_t kEmpty = 0;
    static constexpr uint8_t kTeamMask = 3;  // 1 attackers, 2 defenders, 3 off the board
    static constexpr uint8_t kOff = 3;
    static constexpr uint8_t kKing = 4;
    static constexpr uint8_t kCaptures = 8;  // closes a capture as the far partner

    static constexpr uint8_t kKingOnly = Tafl::Position::kKingOnly;
    static constexpr uint8_t kHostile = Tafl::Position::kObjectCaptures;
    static constexpr uint8_t kExitSquare = Tafl::Position::kIsExit;

    struct Undo {
        PackedMove move = 0;
        Tafl::Position::Captures captures;
    };

    // Throws std::invalid_argument for a board the engine cannot take (wider than kMaxSide).
    void Build(const Tafl::Board& board, int side_to_move);

    int Width() const { return pos_.Width(); }
    int Height() const { return pos_.Height(); }
    int Stride() const { return pos_.Stride(); }
    int Cell(int x, int y) const { return pos_.Cell(x, y); }
    int Cells() const { return pos_.CellCount(); }
    int X(int cell) const { return pos_.X(cell); }
    int Y(int cell) const { return pos_.Y(cell); }
    uint8_t At(int cell) const {
        const uint16_t id = pos_.At(cell);
        return id == Tafl::Position::kOff ? kOff : codes_[id];
    }
    uint8_t FixtureAt(int cell) const { return pos_.FixtureAt(cell); }
    static int TeamOf(uint8_t code) { return (code & kTeamMask) - 1; }
    const Tafl::Rules& Rules() const { return pos_.GetRules(); }
    const std::array<int, 4>& Directions() const { return pos_.Directions(); }
    int SideToMove() const { return pos_.SideToMove(); }
    uint64_t Hash() const { return pos_.Key(); }
    int Count(int team) const { return pos_.SideCount(team); }
    // The defenders' King's cell, 0 when there is none.
    int KingCell() const { return pos_.CellOf(king_); }
    bool AtEdge(int cell) const { return pos_.AtEdge(X(cell), Y(cell)); }

    void Generate(MoveList& out) const;
    // Plays `move` for the side to move, records what undoes it and tells what it decided.
    Outcome Make(PackedMove move, Undo& undo);
    void Unmake(const Undo& undo);

    // Would `move` take something by custodial capture (the shield wall is not looked at).
    bool Captures(PackedMove move) const { return pos_.MoveCaptures(From(move), To(move)); }
    bool Fort(int cell) const { return pos_.CheckDefendersFort(cell); }

    Tafl::Move ToMove(PackedMove m) const { return pos_.ToMove(m); }
    PackedMove FromMove(const Tafl::Move& m) const { return pos_.Pack(m); }

  private:
    Tafl::Position pos_;
    std::vector<uint8_t> codes_;  // by piece number; [0] is kEmpty
    uint16_t king_ = 0;           // the defenders' first King in board order, 0 for none
};

}  // namespace Strong

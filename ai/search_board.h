#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rules/board.h"

// The search's own compact mirror of a tiles array: one 16-bit cell per square holding a piece
// index (the pieces in a side table), inside a border of off-board cells so slides and
// neighbour tests need no bounds checks. Moves are made and undone on the cells only, so the
// hot path touches no shared_ptr and allocates nothing.
//
// It reproduces the tiles-based rules exactly: moves in the same generation order (rows from
// the bottom, columns from the left, directions left, up, right, down), custodial captures in
// the same order, the shield wall scanned before the custodial victims leave the board (so a
// piece may be listed twice), the same escape test and the same evaluation, bit for bit.
//
// Build() takes the tiles, the board's size and rules, the piece values and the weights; the
// mirror then stands alone. A caller must undo every move it made, in reverse order, with the
// captures MakeMove returned.
class SearchBoard {
  public:
    static constexpr uint16_t kEmpty = 0;
    static constexpr uint16_t kOff = 0xFFFF;

    struct Values {
        int swede = 10;
        int king = 150;
        int win = 500;
        float def_bias = 1.0f;
        float atk_bias = 1.0f;
        int ai_team = 1;
    };

    void Build(const Tafl::Tiles& tiles, int width, int height, const Tafl::Rules& rules,
               const Values& values);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Cell of square (x, y).
    int Cell(int x, int y) const { return (y + 1) * stride_ + x + 1; }
    int CellOfIndex(int index) const { return Cell(index % width_, index / width_); }
    int X(int cell) const { return cell % stride_ - 1; }
    int Y(int cell) const { return cell / stride_ - 1; }
    uint16_t At(int cell) const { return cells_[size_t(cell)]; }
    bool IsKingAt(int cell) const { return pieces_[At(cell)].kind == kKingPiece; }

    // Moves of `team` as (from cell << 16 | to cell), appended to `out`.
    void GenerateMoves(int team, std::vector<uint32_t>& out) const;

    // Captures of one move: the cells emptied, in the order found (a cell may appear twice).
    struct Captures {
        std::vector<uint16_t> cells;
        std::vector<uint16_t> pieces;
    };
    void MakeMove(int from, int to, Captures& captures);
    void UndoMove(int from, int to, const Captures& captures);

    float EvalBoard() const;
    // The King just moved to `cell` has escaped: an exit, or the edge when there are no corner
    // exits, or an edge square inside a fort when there are.
    bool KingEscaped(int cell) const;
    bool CheckDefendersFort(int cell) const;

    // Debug check: the cells hold exactly the tiles' pieces, square by square.
    bool Mirrors(const Tafl::Tiles& tiles) const;

  private:
    enum Kind : uint8_t { kOtherPiece, kSwedePiece, kKingPiece };
    enum Fixture : uint8_t { kHasObject = 1, kObjectCaptures = 2, kIsExit = 4 };
    struct PieceInfo {
        int32_t team = 0;
        bool can_capture = false;
        Kind kind = kOtherPiece;
        int32_t value = 0;       // a Swede's whole-number contribution to the rating
        int32_t king_value = 0;  // a King's, while he has not escaped
        int32_t escaped_value = 0;
        const Tafl::Piece* source = nullptr;
    };

    void AppendCustodial(int to, int team, Captures& captures) const;
    void AppendShieldWall(int to, int team, Captures& captures) const;
    bool KingEnclosed(int cell) const;
    bool AtEdge(int x, int y) const {
        return x == 0 || y == 0 || x == width_ - 1 || y == height_ - 1;
    }
    float ScanEval() const;
    void Remove(int cell);
    void Restore(int cell, uint16_t piece);

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    Tafl::Rules rules_;
    Values values_;
    std::array<int, 4> dir_{};  // left, up, right, down as cell offsets
    std::vector<uint16_t> cells_;
    std::vector<uint8_t> fixtures_;
    std::vector<PieceInfo> pieces_;     // [0] stands for "no piece"
    std::vector<uint16_t> piece_cell_;  // where each piece stands, 0 once taken
    std::vector<uint16_t> kings_;
    // With whole-number contributions the rating is an exact sum in any order, so it is kept
    // up to date move by move; otherwise EvalBoard sums the squares in order like the tiles do.
    bool exact_sum_ = false;
    int64_t material_ = 0;
};

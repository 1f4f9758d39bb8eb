#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/move.h"

namespace Tafl {

// A move between two cells: from cell << 16 | to cell.
using PackedMove = uint32_t;
constexpr PackedMove PackMove(int from, int to) {
    return uint32_t(from) << 16 | uint32_t(to);
}
constexpr int MoveFrom(PackedMove m) {
    return int(m >> 16);
}
constexpr int MoveTo(PackedMove m) {
    return int(m & 0xFFFF);
}

// When the shield wall looks for its victims after a move.
enum class ShieldWallOrder {
    AfterCustodial,  // in play: the custodial victims have left the board first
    BeforeRemoval,   // in the search: the scan still sees them, so a piece may be listed twice
};

// The board as the rules play it: one 16-bit cell per square holding a piece index (the pieces
// in a side table), inside a border of off-board cells so slides and neighbour tests need no
// bounds checks. Make and undo touch the cells, the piece table's squares, the side counts and
// an incremental Zobrist key of the pieces and the side to move; nothing allocates once the
// caller's buffers have room.
//
// Moves come in generation order: squares row by row from the bottom, columns from the left,
// then the directions left, up, right, down, nearest destination first. Captures come in the
// order found. A caller undoes every move it made, in reverse order, with the captures
// MakeMove filled in.
//
// Tafl::Board stays the file and scene model: a position is built from its tiles and writes
// them back exactly (ToBoard), and remembers which Piece object each of its pieces came from.
class Position {
  public:
    static constexpr uint16_t kEmpty = 0;
    static constexpr uint16_t kOff = 0xFFFF;

    enum Kind : uint8_t { kOtherPiece, kSwedePiece, kKingPiece };
    struct PieceInfo {
        int32_t team = 0;
        bool can_capture = false;
        Kind kind = kOtherPiece;
        uint16_t key_row = 0;  // its class's row of Zobrist keys
    };

    // At most four custodial victims and one shield wall run along an edge of the largest board.
    static constexpr size_t kMaxCaptures = 4 + 253;
    // A fixed-capacity list, so a search's make and undo never touch the heap.
    class CaptureList {
      public:
        void clear() { size_ = 0; }
        void push_back(uint16_t v) { items_[size_++] = v; }
        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        uint16_t operator[](size_t i) const { return items_[i]; }
        const uint16_t* begin() const { return items_.data(); }
        const uint16_t* end() const { return items_.data() + size_; }

      private:
        std::array<uint16_t, kMaxCaptures> items_;
        size_t size_ = 0;
    };
    // The cells one move emptied, in the order found (with ShieldWallOrder::BeforeRemoval a
    // cell may appear twice); the first `custodial` are the custodial captures, the rest the
    // shield wall's. Reused from move to move.
    struct Captures {
        CaptureList cells;
        CaptureList pieces;
        size_t custodial = 0;
    };
    enum Fixture : uint8_t { kHasObject = 1, kObjectCaptures = 2, kIsExit = 4, kKingOnly = 8 };

    // Cells are 16-bit: a board with its border must fit in 65,535 of them (253 x 253 and any
    // smaller board do).
    static bool Fits(int width, int height) {
        return width >= 1 && height >= 1 &&
               int64_t(width + 2) * int64_t(height + 2) <= int64_t(kOff);
    }

    Position() = default;
    // Both throw std::length_error for a board that does not fit.
    Position(const Board& board, ShieldWallOrder order, int side_to_move = kAttackers);
    // `tiles` laid out like Board::tiles for a width x height board with `rules`.
    void Build(const Tiles& tiles, int width, int height, const Rules& rules, ShieldWallOrder order,
               int side_to_move = kAttackers);

    // A new board with this position's pieces, fixtures, themes, name and rules.
    BoardPtr ToBoard() const;
    // The cells hold exactly the tiles' pieces (the very objects), square by square.
    bool Mirrors(const Tiles& tiles) const;

    // Geometry.
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }
    // Cells of squares; a cell of the border is off the board.
    int Cell(int x, int y) const { return (y + 1) * stride_ + x + 1; }
    int CellOfIndex(int index) const { return Cell(index % width_, index / width_); }
    int CellCount() const { return int(cells_.size()); }
    int X(int cell) const { return cell_x_[size_t(cell)]; }
    int Y(int cell) const { return cell_y_[size_t(cell)]; }
    bool OnBoard(int cell) const {
        return cell >= 0 && cell < CellCount() && cells_[size_t(cell)] != kOff;
    }
    bool AtEdge(int x, int y) const {
        return x == 0 || y == 0 || x == width_ - 1 || y == height_ - 1;
    }
    // Left, up, right, down as cell offsets.
    const std::array<int, 4>& Directions() const { return dir_; }
    Move ToMove(PackedMove m) const {
        return Move(X(MoveFrom(m)), Y(MoveFrom(m)), X(MoveTo(m)), Y(MoveTo(m)));
    }
    PackedMove Pack(const Move& m) const {
        return PackMove(Cell(m.from.x, m.from.y), Cell(m.to.x, m.to.y));
    }

    // Contents.
    const Rules& GetRules() const { return rules_; }
    uint16_t At(int cell) const { return cells_[size_t(cell)]; }
    // Pieces are numbered from 1; 0 stands for "no piece".
    const PieceInfo& PieceAt(int cell) const { return pieces_[At(cell)]; }
    const PieceInfo& Info(uint16_t piece) const { return pieces_[piece]; }
    int PieceCount() const { return int(pieces_.size()) - 1; }
    // Where piece `id` stands, 0 once taken.
    int CellOf(uint16_t piece) const { return piece_cell_[piece]; }
    const Piece* Source(uint16_t piece) const { return sources_[piece]; }
    bool IsKingAt(int cell) const { return pieces_[At(cell)].kind == kKingPiece; }
    bool HasFixture(int cell) const { return (fixtures_[size_t(cell)] & kHasObject) != 0; }
    bool IsExit(int cell) const { return (fixtures_[size_t(cell)] & kIsExit) != 0; }
    // The Fixture bits of a cell: hostile, exit, only the King may stop there.
    uint8_t FixtureAt(int cell) const { return fixtures_[size_t(cell)]; }
    // Pieces on the board of the attackers (side 0) and of every other team (side 1).
    int SideCount(int side) const { return side_count_[side == kAttackers ? 0 : 1]; }
    const std::vector<uint16_t>& Kings() const { return kings_; }

    int SideToMove() const { return side_to_move_; }
    // Zobrist key of the pieces on their squares and the side to move.
    uint64_t Key() const { return key_; }
    // A running sum of whole-number weights the caller gives the pieces (by piece number, 0
    // for pieces it leaves out), over the pieces on the board: a rating's material kept up to
    // date by make and undo.
    void SetWeights(const std::vector<int32_t>& weights);
    int64_t WeightSum() const { return weight_sum_; }
    // The key Build would give this position: for checks.
    uint64_t ComputeKey() const;

    // Moves of `team`, appended to `out` (reserve MoveCapacity() and nothing allocates).
    void GenerateMoves(int team, std::vector<PackedMove>& out) const;
    // The same moves written to `out`, which has room for MoveCapacity(); returns how many.
    size_t GenerateMoves(int team, PackedMove* out) const;
    size_t CountMoves(int team) const;
    size_t MoveCapacity() const { return size_t(PieceCount()) * size_t(width_ + height_ - 2); }
    // Some piece of `team` has a free neighbour it may stop on (a throne or exit: the King).
    bool CanMove(int team) const;

    // Moves the piece on `from` to `to` (a legal move), takes the captures and hands the turn
    // to the other side. No fixture reaction, fort or win is applied: ask the tests below.
    void MakeMove(int from, int to, Captures& captures);
    void UndoMove(int from, int to, const Captures& captures);

    // The captures a piece of `team` that stands on `to` makes, appended in order.
    void AppendCustodial(int to, int team, Captures& captures) const;
    void AppendShieldWall(int to, int team, Captures& captures) const;
    // The legal move `from` -> `to` would take something by custodial capture.
    bool MoveCaptures(int from, int to) const;
    // The King on `cell` stands on the edge inside a fort of his own side.
    bool CheckDefendersFort(int cell) const;
    // The King on `cell` is out: an exit, or the edge when there are no corner exits, or an
    // edge square inside a fort when there are.
    bool KingEscaped(int cell) const;
    // The board-wide victory test after a move: a King on the edge (no corner exits) wins for
    // his team, else a side with no pieces loses; kNoTeam while neither.
    int Victory() const;

  private:
    // What a position keeps only to write a board back.
    struct Record {
        std::string name;
        std::vector<std::string> themes;
        std::vector<std::optional<Object>> fixtures;  // by square index
        std::vector<std::string> piece_types;         // by piece
    };

    // `at` reads a cell, so a test may look at the board as a move would leave it.
    template <class CellAt>
    bool KingEnclosed(int cell, CellAt at) const;
    template <class CellAt, class Found>
    void ForEachCustodial(int to, int team, CellAt at, Found found) const;
    template <class Emit>
    void ForEachMove(int team, Emit emit) const;
    // Moves of the piece on `cell` counted from the lines' occupancy masks.
    size_t CountLineMoves(int cell, bool king) const;
    void Occupy(int cell) {
        rows_[size_t(Y(cell))] |= uint32_t(1) << X(cell);
        columns_[size_t(X(cell))] |= uint32_t(1) << Y(cell);
    }
    void Vacate(int cell) {
        rows_[size_t(Y(cell))] &= ~(uint32_t(1) << X(cell));
        columns_[size_t(X(cell))] &= ~(uint32_t(1) << Y(cell));
    }
    bool Hostile(int cell) const { return (fixtures_[size_t(cell)] & kObjectCaptures) != 0; }
    void Remove(int cell);
    void Restore(int cell, uint16_t piece);
    void Place(int cell, uint16_t piece);
    uint16_t Slide(int from, int to);
    uint64_t PieceKey(int cell, uint16_t piece) const {
        return key_table_[size_t(pieces_[piece].key_row) * cells_.size() + size_t(cell)];
    }
    void ClearCells();
    void AddFixture(int x, int y, const Object& obj);
    void AddPiece(int cell, const Piece& p);
    void FillKeyTable();

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    Rules rules_;
    ShieldWallOrder order_ = ShieldWallOrder::AfterCustodial;
    std::array<int, 4> dir_{};
    std::vector<uint16_t> cells_;
    std::vector<uint8_t> fixtures_;
    std::vector<int16_t> cell_x_;  // a division per lookup costs more than the table
    std::vector<int16_t> cell_y_;
    std::vector<PieceInfo> pieces_;     // [0] stands for "no piece"
    std::vector<uint16_t> piece_cell_;  // where each piece stands, 0 once taken
    std::vector<const Piece*> sources_;
    std::vector<uint16_t> kings_;
    std::array<std::vector<uint16_t>, 2> side_pieces_;  // attackers, every other team
    std::array<int, 2> side_count_{};
    // Boards up to kMaskedSide squares a side also keep a bit per piece (and per fixture) for
    // each row and column, so the last ply of a count needs no slides.
    static constexpr int kMaskedSide = 31;
    bool masked_ = false;
    std::vector<uint32_t> rows_;
    std::vector<uint32_t> columns_;
    std::vector<uint32_t> row_fixtures_;
    std::vector<uint32_t> column_fixtures_;
    int side_to_move_ = kAttackers;
    uint64_t key_ = 0;
    std::vector<uint64_t> key_classes_;
    std::vector<uint64_t> key_table_;
    std::vector<int32_t> weights_;
    int64_t weight_sum_ = 0;
    // Shared by copies; a copy never changes it.
    std::shared_ptr<Record> record_;
};

}  // namespace Tafl

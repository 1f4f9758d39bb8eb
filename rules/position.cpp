/*
 * Holds a board in flat arrays so that moves can be made and undone quickly. Build copies the
 * tiles into cells with a border around them, gives each piece an id and computes the position
 * key. MakeMove and UndoMove then keep cells, counts, weights, masks and key in step through
 * Slide, Remove and Restore, and each undo must get the squares and captures of the move it
 * reverses. Names, themes and fixtures sit in a record that copies can share, from which ToBoard
 * rebuilds a full board.
 */
#include "rules/position.h"

#include <optional>
#include <stdexcept>

namespace Tafl {

namespace {

constexpr uint64_t kSideKey = 0x9E3779B97F4A7C15ull;

// splitmix64's finaliser: a key per (cell, class) without a table.
uint64_t Mix(uint64_t z) {
    // The addition comes first because the steps below would turn zero into zero.
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// What tells pieces apart for the key: team, type and whether they capture.
uint64_t PieceClass(const Piece& p) {
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a of the type
    for (const char ch : p.type)
        h = (h ^ uint8_t(ch)) * 0x100000001b3ull;
    // The team is shifted up one bit to leave the lowest bit to the capture flag, so the two
    // cannot overlap.
    return Mix(h ^ (uint64_t(uint32_t(p.team)) << 1) ^ (p.can_capture ? 1 : 0));
}

Position::Kind KindOf(const Piece& p) {
    return p.type == kSwede  ? Position::kSwedePiece
           : p.type == kKing ? Position::kKingPiece
                             : Position::kOtherPiece;
}

}  // namespace

Position::Position(const Board& board, ShieldWallOrder order, int side_to_move) {
    Build(board.tiles, board.width, board.height, board.rules, order, side_to_move);
    // Set after Build, which clears the name.
    record_->name = board.name;
}

void Position::Build(const Tiles& tiles, int width, int height, const Rules& rules,
                     ShieldWallOrder order, int side_to_move) {
    // Tested before anything is changed, so a refused board leaves the position as it was. The
    // border counts towards the limit: 253 gives 255 x 255 = 65025 cells, while 254 gives 65536,
    // one too many.
    if (!Fits(width, height) || tiles.size() != size_t(width) * size_t(height)) {
        throw std::length_error(
            "a " + std::to_string(width) + " x " + std::to_string(height) + " board with " +
            std::to_string(tiles.size()) +
            " tiles cannot be played: (width + 2) x (height + 2) may be at most 65535"
            " (253 x 253 is the largest square board)");
    }
    width_ = width;
    height_ = height;
    stride_ = width + 2;
    rules_ = rules;
    order_ = order;
    side_to_move_ = side_to_move;
    // Left, up, right and down as cell offsets; a row is `stride_` cells long, so adding it goes
    // up one row.
    dir_ = {-1, stride_, 1, -stride_};
    ClearCells();
    // A record no copy shares is filled again in place, so a warm rebuild allocates nothing.
    if (record_ == nullptr || record_.use_count() > 1)
        record_ = std::make_shared<Record>();
    record_->name.clear();
    record_->themes.resize(size_t(width) * size_t(height));
    record_->fixtures.assign(record_->themes.size(), std::nullopt);
    record_->piece_types.resize(1);
    key_classes_.clear();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Tile& tile = *tiles[size_t(x + y * width)];
            cells_[size_t(Cell(x, y))] = kEmpty;
            record_->themes[size_t(x + y * width)] = tile.type;
            if (tile.obj != nullptr)
                AddFixture(x, y, *tile.obj);
            if (tile.piece != nullptr)
                AddPiece(Cell(x, y), *tile.piece);
        }
    }
    // The table needs the complete list of piece classes, so it is filled after the last piece is
    // added, and the key follows it.
    FillKeyTable();
    key_ = ComputeKey();
}

void Position::ClearCells() {
    const size_t cells = size_t(stride_) * size_t(height_ + 2);
    // Everything starts as off the board, and Build then opens the playable cells, which leaves a
    // ring of kOff around them.
    cells_.assign(cells, kOff);
    fixtures_.assign(cells, 0);
    cell_x_.resize(cells);
    cell_y_.resize(cells);
    for (size_t c = 0; c < cells; ++c) {
        // Undoes the border offset: on an 11 x 11 board the stride is 13, so cell 14 is x = 14 %
        // 13 - 1 = 0 and y = 14 / 13 - 1 = 0.
        cell_x_[c] = int16_t(int(c) % stride_ - 1);
        cell_y_[c] = int16_t(int(c) / stride_ - 1);
    }
    // Slot 0 is a filler in the lists indexed by piece id, so ids start at 1. In `piece_cell_` a 0
    // means the piece is off the board; cell 0 is a border corner, so no piece can stand there.
    pieces_.assign(1, PieceInfo{});
    piece_cell_.assign(1, 0);
    sources_.assign(1, nullptr);
    weights_.assign(1, 0);
    weight_sum_ = 0;
    kings_.clear();
    side_pieces_[0].clear();
    side_pieces_[1].clear();
    side_count_ = {0, 0};
    // The masks hold a row or column in 32 bits, one per square. Larger boards leave them empty,
    // so each use must ask `masked_` first.
    masked_ = width_ <= kMaskedSide && height_ <= kMaskedSide;
    rows_.assign(masked_ ? size_t(height_) : 0, 0);
    columns_.assign(masked_ ? size_t(width_) : 0, 0);
    row_fixtures_.assign(rows_.size(), 0);
    column_fixtures_.assign(columns_.size(), 0);
}

void Position::AddFixture(int x, int y, const Object& obj) {
    record_->fixtures[size_t(x + y * width_)] = obj;
    const bool king_only = obj.type == kKingsThrone || obj.type == kExit;
    // The flags answer rule questions without comparing strings; the record keeps the full object
    // for ToBoard.
    fixtures_[size_t(Cell(x, y))] =
        uint8_t(kHasObject | (obj.can_capture ? kObjectCaptures : 0) |
                (obj.type == kExit ? kIsExit : 0) | (king_only ? kKingOnly : 0));
    if (masked_) {
        // A fixture at (3, 0) sets bit 3 in the mask of row 0 and bit 0 in the mask of column 3.
        row_fixtures_[size_t(y)] |= uint32_t(1) << x;
        column_fixtures_[size_t(x)] |= uint32_t(1) << y;
    }
}

void Position::AddPiece(int cell, const Piece& p) {
    PieceInfo info;
    info.team = p.team;
    info.can_capture = p.can_capture;
    info.kind = KindOf(p);
    const uint64_t cls = PieceClass(p);
    // Pieces of the same class share a row of keys, so swapping two of them gives the same key.
    size_t k = 0;
    while (k < key_classes_.size() && key_classes_[k] != cls)
        ++k;
    if (k == key_classes_.size())
        key_classes_.push_back(cls);
    info.key_row = uint16_t(k);
    const auto id = uint16_t(pieces_.size());
    pieces_.push_back(info);
    piece_cell_.push_back(0);
    // The address is kept without ownership and serves Mirrors, which compares it but does not
    // read through it.
    sources_.push_back(&p);
    // Place reads the weight, so the entry must exist before the call below. Build thus leaves
    // weights at zero until SetWeights is called.
    weights_.push_back(0);
    record_->piece_types.push_back(p.type);
    if (info.kind == kKingPiece)
        kings_.push_back(id);
    side_pieces_[p.team == kAttackers ? 0 : 1].push_back(id);
    Place(cell, id);
}

// One row of keys per class of piece; the keys themselves depend only on the class and the
// cell, so equal positions have equal keys however they were built.
void Position::FillKeyTable() {
    const size_t cells = cells_.size();
    // Three classes on an 11 x 11 board take 3 x 169 = 507 keys, and class 2 starts at index 338.
    key_table_.resize(key_classes_.size() * cells);
    for (size_t k = 0; k < key_classes_.size(); ++k) {
        for (size_t c = 0; c < cells; ++c)
            key_table_[k * cells + c] =
                Mix(key_classes_[k] ^ (uint64_t(c) * 0xD6E8FEB86659FD93ull));
    }
}

void Position::SetWeights(const std::vector<int32_t>& weights) {
    weight_sum_ = 0;
    for (size_t id = 1; id < pieces_.size(); ++id) {
        // Weights are given by piece id, so entry 0 is ignored and ids beyond the list get 0. A
        // captured piece gets its weight too but joins the sum only when restored.
        weights_[id] = id < weights.size() ? weights[id] : 0;
        if (piece_cell_[id] != 0)
            weight_sum_ += weights_[id];
    }
}

// Leaves the key alone: while building, the key table does not exist yet, and Restore updates the
// key itself.
void Position::Place(int cell, uint16_t piece) {
    cells_[size_t(cell)] = piece;
    piece_cell_[piece] = uint16_t(cell);
    weight_sum_ += weights_[piece];
    if (masked_)
        Occupy(cell);
    ++side_count_[pieces_[piece].team == kAttackers ? 0 : 1];
}

uint64_t Position::ComputeKey() const {
    uint64_t key = side_to_move_ == kAttackers ? 0 : kSideKey;
    // XOR does not depend on order, so this full count gives the same key that the moves maintain
    // piece by piece.
    for (size_t id = 1; id < pieces_.size(); ++id) {
        if (piece_cell_[id] != 0)
            key ^= PieceKey(piece_cell_[id], uint16_t(id));
    }
    return key;
}

// Makes new tiles, fixtures and pieces, so changes to the result do not reach this position.
// Captured pieces are left out, and the side to move is not carried over.
BoardPtr Position::ToBoard() const {
    auto board = std::make_shared<Board>();
    board->name = record_->name;
    board->width = width_;
    board->height = height_;
    board->rules = rules_;
    board->tiles.reserve(record_->themes.size());
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const size_t index = size_t(x + y * width_);
            auto tile = std::make_shared<Tile>();
            tile->type = record_->themes[index];
            tile->x = x;
            tile->y = y;
            if (const auto& fixture = record_->fixtures[index])
                tile->obj = std::make_shared<Object>(*fixture);
            if (const uint16_t id = At(Cell(x, y)); id != kEmpty) {
                const PieceInfo& info = pieces_[id];
                tile->piece = std::make_shared<Piece>(
                    Piece{record_->piece_types[id], info.team, info.can_capture});
            }
            board->tiles.push_back(std::move(tile));
        }
    }
    return board;
}

// Tells whether `tiles` hold the very piece objects this position was built from, on the same
// squares. An equal copy of a piece does not count, and fixtures and themes are not compared. The
// tiles must cover a board of this size.
bool Position::Mirrors(const Tiles& tiles) const {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Piece* want = tiles[size_t(x + y * width_)]->piece.get();
            const uint16_t id = At(Cell(x, y));
            const Piece* have = id == kEmpty ? nullptr : sources_[id];
            if (want != have || (id != kEmpty && piece_cell_[id] != Cell(x, y)))
                return false;
        }
    }
    return true;
}

void Position::Remove(int cell) {
    const uint16_t id = cells_[size_t(cell)];
    if (id == kEmpty)
        return;  // listed twice: already gone
    key_ ^= PieceKey(cell, id);
    --side_count_[pieces_[id].team == kAttackers ? 0 : 1];
    weight_sum_ -= weights_[id];
    // The id stays in `kings_` and the side lists, so code walking those must check for a zero
    // cell.
    piece_cell_[id] = 0;
    cells_[size_t(cell)] = kEmpty;
    if (masked_)
        Vacate(cell);
}

void Position::Restore(int cell, uint16_t piece) {
    if (cells_[size_t(cell)] != kEmpty)
        return;  // listed twice: already back
    key_ ^= PieceKey(cell, piece);
    Place(cell, piece);
}

// Moves the piece on `from` to `to` and passes the turn; a move and its undo both slide.
uint16_t Position::Slide(int from, int to) {
    const uint16_t mover = cells_[size_t(from)];
    cells_[size_t(to)] = mover;
    cells_[size_t(from)] = kEmpty;
    piece_cell_[mover] = uint16_t(to);
    if (masked_) {
        Vacate(from);
        Occupy(to);
    }
    // XOR undoes itself, so sliding back restores both the piece's part of the key and the side to
    // move.
    key_ ^= PieceKey(from, mover) ^ PieceKey(to, mover) ^ kSideKey;
    side_to_move_ = side_to_move_ == kAttackers ? kDefenders : kAttackers;
    return mover;
}

void Position::MakeMove(int from, int to, Captures& captures) {
    const uint16_t mover = Slide(from, to);
    captures.cells.clear();
    captures.pieces.clear();
    const int team = pieces_[mover].team;
    AppendCustodial(to, team, captures);
    captures.custodial = captures.cells.size();
    if (order_ == ShieldWallOrder::AfterCustodial) {
        // Taken off before the shield wall is judged, so that rule sees the board without them.
        // With the other order they are still standing when it looks.
        for (const uint16_t c : captures.cells)
            Remove(c);
    }
    if (rules_.shield_wall)
        AppendShieldWall(to, team, captures);
    // With one custodial and two shield wall captures, removal starts at entry 1 after an early
    // removal, and at entry 0 otherwise.
    const size_t first = order_ == ShieldWallOrder::AfterCustodial ? captures.custodial : 0;
    for (size_t i = first; i < captures.cells.size(); ++i)
        Remove(captures.cells[i]);
}

void Position::UndoMove(int from, int to, const Captures& captures) {
    Slide(to, from);
    // `cells` and `pieces` run in parallel: the cell is empty by now, so the id of the piece to
    // put back comes from the second list.
    for (size_t i = 0; i < captures.cells.size(); ++i)
        Restore(captures.cells[i], captures.pieces[i]);
}

}  // namespace Tafl

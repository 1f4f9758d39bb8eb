/*
 * Keeps a flat, bordered copy of a position on which moves are made, undone and rated. Build
 * numbers the pieces and records their cells, their worths and the fixed objects; move generation,
 * captures and escape tests then read those arrays alone. MakeMove places the mover, collects the
 * captures against the full board and only then clears them, adjusting a running material total
 * that UndoMove puts back. EvalBoard adds the kings to that total, or sums the whole board when
 * the worths are not exact whole numbers.
 */
#include "ai/search_board.h"

#include <cmath>
#include <cstring>

using namespace Tafl;

namespace {

// Boards up to this many cells (border included) flood-fill on the stack: every built-in map.
constexpr size_t kStackCells = 21 * 21;

// A contribution to the rating that a float sum adds exactly, in any order.
bool WholeNumber(float v) {
    // NaN fails the first test and infinity the second, so a value that passes can be cast to
    // int32_t. A worth of 10 * 1.5 = 15 passes, 10 * 1.25 = 12.5 does not.
    return std::trunc(v) == v && std::fabs(v) <= float(1 << 20);
}

}  // namespace

// Resets all state, so one mirror can serve position after position. `tiles` must hold a non-null
// tile for each square, row by row, and the bordered board must fit 16-bit cell numbers, which
// packed moves and captures rely on.
void SearchBoard::Build(const Tiles& tiles, int width, int height, const Rules& rules,
                        const Values& values) {
    width_ = width;
    height_ = height;
    stride_ = width + 2;
    rules_ = rules;
    values_ = values;
    dir_ = {-1, stride_, 1, -stride_};
    const size_t cells = size_t(stride_) * size_t(height + 2);
    // Everything starts as border and the loop below opens the real squares. On an 11 by 11 board
    // the stride is 13 and square (0, 0) becomes cell 14.
    cells_.assign(cells, kOff);
    fixtures_.assign(cells, 0);
    // The placeholder makes real ids start at 1, so none can be mistaken for kEmpty.
    pieces_.assign(1, PieceInfo{});
    piece_cell_.assign(1, 0);
    kings_.clear();

    // A single worth that is not whole turns exact summing off for the entire board; EvalBoard
    // then scans and the integer worths no longer reach the rating.
    exact_sum_ = true;
    double bound = 0;
    material_ = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Tile& tile = *tiles[size_t(x + y * width)];
            const int c = Cell(x, y);
            cells_[size_t(c)] = kEmpty;
            if (tile.obj != nullptr) {
                fixtures_[size_t(c)] =
                    uint8_t(kHasObject | (tile.obj->can_capture ? kObjectCaptures : 0) |
                            (tile.obj->type == kExit ? kIsExit : 0));
            }
            if (tile.piece == nullptr)
                continue;
            const Piece& p = *tile.piece;
            PieceInfo info;
            info.team = p.team;
            info.can_capture = p.can_capture;
            info.kind = p.type == kSwede ? kSwedePiece : p.type == kKing ? kKingPiece : kOtherPiece;
            info.source = &p;
            // The very expressions the rating uses, so their rounding is the same.
            const int sign = p.team == 0 ? 1 : -1;
            const float w = p.team == values.ai_team ? values.def_bias : values.atk_bias;
            if (info.kind == kSwedePiece) {
                const float v = w * static_cast<float>(sign * values.swede);
                exact_sum_ = exact_sum_ && WholeNumber(v);
                info.value = exact_sum_ ? int32_t(v) : 0;
                bound += std::fabs(double(v));
            } else if (info.kind == kKingPiece) {
                const float v = w * static_cast<float>(sign * values.king);
                // An escaped king counts his win value without the side's weight, just as in
                // ScanEval.
                const float escaped = static_cast<float>(sign * values.win);
                exact_sum_ = exact_sum_ && WholeNumber(v) && WholeNumber(escaped);
                info.king_value = exact_sum_ ? int32_t(v) : 0;
                info.escaped_value = exact_sum_ ? int32_t(escaped) : 0;
                // A king contributes one of his two worths at a time, so the larger one bounds
                // him.
                bound += std::max(std::fabs(double(v)), std::fabs(double(escaped)));
            }
            const auto id = uint16_t(pieces_.size());
            pieces_.push_back(info);
            piece_cell_.push_back(uint16_t(c));
            if (info.kind == kKingPiece)
                kings_.push_back(id);
            // A king's `value` stays 0 and so adds nothing here: his worth depends on whether he
            // has escaped, which EvalBoard tests.
            material_ += info.value;
            cells_[size_t(c)] = id;
        }
    }
    // Every partial sum must stay a whole number a float holds exactly.
    exact_sum_ = exact_sum_ && bound <= double(1 << 24);
}

void SearchBoard::GenerateMoves(int team, std::vector<uint32_t>& out) const {
    for (int y = 0; y < height_; ++y) {
        int c = Cell(0, y);
        for (int x = 0; x < width_; ++x, ++c) {
            const uint16_t id = cells_[size_t(c)];
            if (id == kEmpty || pieces_[id].team != team)
                continue;
            const bool king = pieces_[id].kind == kKingPiece;
            for (const int d : dir_) {
                // The border is never empty, so the slide stops at the edge.
                for (int t = c + d; cells_[size_t(t)] == kEmpty; t += d) {
                    // Only a king may stop on an empty square that has an object, but the slide of
                    // other pieces still carries on past it.
                    if (king || (fixtures_[size_t(t)] & kHasObject) == 0)
                        out.push_back(uint32_t(c) << 16 | uint32_t(t));
                }
            }
        }
    }
}

// Each of the four sides must hold an enemy that can capture, or be empty with a capturing object.
// The border counts as open, so a king at the edge is not enclosed.
bool SearchBoard::KingEnclosed(int cell) const {
    const int king_team = pieces_[cells_[size_t(cell)]].team;
    for (const int d : dir_) {
        const uint16_t side = cells_[size_t(cell + d)];
        if (side == kOff)
            return false;
        if (side != kEmpty) {
            if (!pieces_[side].can_capture || pieces_[side].team == king_team)
                return false;
        } else if ((fixtures_[size_t(cell + d)] & kObjectCaptures) == 0) {
            return false;
        }
    }
    return true;
}

void SearchBoard::AppendCustodial(int to, int team, Captures& captures) const {
    for (const int d : dir_) {
        const int n = to + d;
        const uint16_t victim = cells_[size_t(n)];
        if (victim == kEmpty || victim == kOff || pieces_[victim].team == team)
            continue;
        bool taken;
        if (rules_.enclosure && pieces_[victim].kind == kKingPiece) {
            taken = KingEnclosed(n);
        } else {
            // This read stays inside the array: the victim stands on a real square, so one step
            // further is at worst the border.
            const uint16_t far = cells_[size_t(n + d)];
            if (far == kOff) {
                taken = false;
            } else if (far != kEmpty) {
                // A piece on the far square decides alone; the object beneath it matters only when
                // the square is empty.
                taken = pieces_[far].can_capture && pieces_[far].team == team;
            } else {
                taken = (fixtures_[size_t(n + d)] & kObjectCaptures) != 0;
            }
        }
        if (taken) {
            captures.cells.push_back(uint16_t(n));
            captures.pieces.push_back(victim);
        }
    }
}

void SearchBoard::AppendShieldWall(int to, int team, Captures& captures) const {
    const int x = X(to);
    const int y = Y(to);
    // The edge's outward normal; a corner reports its left or right edge.
    int ex = 0;
    int ey = 0;
    if (x == 0) {
        ex = -1;
    } else if (x == width_ - 1) {
        ex = 1;
    } else if (y == 0) {
        ey = -1;
    } else if (y == height_ - 1) {
        ey = 1;
    } else {
        return;
    }
    // On the left edge with stride 13, ex = -1 and ey = 0 give inward = 1, and the directions
    // tried below are 13 (up), then -13 (down).
    const int inward = -(ex + ey * stride_);
    // Clockwise along the edge first; the first run that closes is the only one.
    for (const int d : {ey - ex * stride_, -ey + ex * stride_}) {
        int run = 0;
        bool closed = false;
        for (int p = to + d;; p += d) {
            const uint16_t id = cells_[size_t(p)];
            if (id == kOff)
                break;
            // Tested before the empty and friendly cases, so a capturing object closes a run
            // whether or not a piece stands on it.
            if (run >= 1 && (fixtures_[size_t(p)] & kObjectCaptures) != 0) {
                closed = true;
                break;
            }
            if (id == kEmpty)
                break;
            if (pieces_[id].team == team) {
                // A friend directly beside `to` has no enemy in between and closes nothing.
                closed = run >= 1;
                break;
            }
            // Each enemy in the run needs one of the mover's pieces on its inner side; one gap
            // leaves the run unclosed.
            const uint16_t in = cells_[size_t(p + inward)];
            if (in == kEmpty || in == kOff || pieces_[in].team != team)
                break;
            ++run;
        }
        if (closed) {
            for (int k = 1; k <= run; ++k) {
                const int p = to + k * d;
                const uint16_t id = cells_[size_t(p)];
                // A king keeps the run unbroken and counts towards it, but is not taken with it.
                if (pieces_[id].kind != kKingPiece) {
                    captures.cells.push_back(uint16_t(p));
                    captures.pieces.push_back(id);
                }
            }
            return;
        }
    }
}

void SearchBoard::Remove(int cell) {
    const uint16_t id = cells_[size_t(cell)];
    if (id == kEmpty)
        return;  // listed twice: already gone
    material_ -= pieces_[id].value;
    // Cell 0 is a corner of the border, so 0 can mean "taken" without clashing with a real square.
    piece_cell_[id] = 0;
    cells_[size_t(cell)] = kEmpty;
}

void SearchBoard::Restore(int cell, uint16_t piece) {
    if (cells_[size_t(cell)] != kEmpty)
        return;  // listed twice: already back
    // Without the check above, a piece listed twice would have its value added twice and the total
    // would drift from the board.
    material_ += pieces_[piece].value;
    piece_cell_[piece] = uint16_t(cell);
    cells_[size_t(cell)] = piece;
}

void SearchBoard::MakeMove(int from, int to, Captures& captures) {
    const uint16_t mover = cells_[size_t(from)];
    // The mover must stand on `to` before captures are sought: KingEnclosed reads it there as one
    // of the king's four sides.
    cells_[size_t(to)] = mover;
    cells_[size_t(from)] = kEmpty;
    piece_cell_[mover] = uint16_t(to);
    captures.cells.clear();
    captures.pieces.clear();
    const int team = pieces_[mover].team;
    AppendCustodial(to, team, captures);
    if (rules_.shield_wall)
        AppendShieldWall(to, team, captures);
    for (const uint16_t c : captures.cells)
        Remove(c);
}

void SearchBoard::UndoMove(int from, int to, const Captures& captures) {
    const uint16_t mover = cells_[size_t(to)];
    cells_[size_t(to)] = kEmpty;
    cells_[size_t(from)] = mover;
    piece_cell_[mover] = uint16_t(from);
    for (size_t i = 0; i < captures.cells.size(); ++i)
        Restore(captures.cells[i], captures.pieces[i]);
}

// Flood-fills from the king through empty squares, with his own side's pieces acting as walls that
// are reached but not passed. It fails as soon as the flood meets an enemy or touches an edge
// other than the king's.
bool SearchBoard::CheckDefendersFort(int cell) const {
    const uint16_t king = cells_[size_t(cell)];
    if (king == kEmpty || king == kOff || pieces_[king].kind != kKingPiece)
        return false;
    const int kx = X(cell);
    const int ky = Y(cell);
    if (!AtEdge(kx, ky))
        return false;
    // An edge is named by which of the four tests answers first, as AdjacentEdge does.
    auto edge_of = [this](int x, int y) {
        return x == 0 ? 0 : x == width_ - 1 ? 1 : y == 0 ? 2 : y == height_ - 1 ? 3 : 4;
    };
    // Corners belong to the left or right edge here, so a flood from the bottom edge (2) that
    // reaches corner (0, 0) finds edge 0 and fails.
    const int king_edge = edge_of(kx, ky);
    const int king_team = pieces_[king].team;

    std::array<uint8_t, kStackCells> stack_visited;
    std::array<uint16_t, kStackCells> stack_queue;
    std::vector<uint8_t> heap_visited;
    std::vector<uint16_t> heap_queue;
    uint8_t* visited = stack_visited.data();
    uint16_t* queue = stack_queue.data();
    // A 19 by 19 board takes 21 * 21 = 441 cells with its border and still fits the stack buffers.
    if (cells_.size() > kStackCells) {
        heap_visited.resize(cells_.size());
        heap_queue.resize(cells_.size());
        visited = heap_visited.data();
        queue = heap_queue.data();
    }
    // The stack array starts uninitialised; only the part this board uses is cleared.
    std::memset(visited, 0, cells_.size());
    size_t head = 0;
    size_t tail = 0;
    visited[cell] = 1;
    auto enqueue_neighbours = [&](int c) {
        for (const int d : dir_) {
            const int n = c + d;
            if (cells_[size_t(n)] != kOff && visited[n] == 0) {
                // Marking a cell when it is queued, not when it is read, lets it in at most once,
                // so a queue as long as the board cannot overflow.
                visited[n] = 1;
                queue[tail++] = uint16_t(n);
            }
        }
    };
    enqueue_neighbours(cell);
    bool found_empty = false;
    while (head < tail) {
        const int t = queue[head++];
        const uint16_t id = cells_[size_t(t)];
        if (id == kEmpty) {
            enqueue_neighbours(t);
            found_empty = true;
        } else if (pieces_[id].team != king_team) {
            return false;
        }
        const int tx = X(t);
        const int ty = Y(t);
        if (AtEdge(tx, ty) && edge_of(tx, ty) != king_edge)
            return false;
    }
    // A king packed in by his own pieces with no empty square beside him does not have a fort.
    return found_empty;
}

// The caller must pass a king's cell: without corner exits an edge square answers true whatever
// stands on it. The flood fill runs only for edge squares when corner exits are in force.
bool SearchBoard::KingEscaped(int cell) const {
    if (AtEdge(X(cell), Y(cell)) && (!rules_.corner_exit || CheckDefendersFort(cell)))
        return true;
    return (fixtures_[size_t(cell)] & kIsExit) != 0;
}

// Float addition depends on order, so with fractional worths changing the order of the loops or
// the shape of the expressions could change the rating.
float SearchBoard::ScanEval() const {
    float sum = 0;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const int c = Cell(x, y);
            const uint16_t id = cells_[size_t(c)];
            if (id == kEmpty)
                continue;
            const PieceInfo& p = pieces_[id];
            const int sign = p.team == 0 ? 1 : -1;
            const float w = p.team == values_.ai_team ? values_.def_bias : values_.atk_bias;
            if (p.kind == kSwedePiece) {
                sum += w * static_cast<float>(sign * values_.swede);
            } else if (p.kind == kKingPiece) {
                if (KingEscaped(c)) {
                    sum += static_cast<float>(sign * values_.win);
                } else {
                    sum += w * static_cast<float>(sign * values_.king);
                }
            }
        }
    }
    return sum;
}

float SearchBoard::EvalBoard() const {
    if (!exact_sum_)
        return ScanEval();
    int64_t sum = material_;
    // Escape can hinge on pieces far from the king, so it is tested afresh at each rating. With
    // default values, three Swedes of team 0 against one Swede and the king of team 1 give 30 - 10
    // - 150 = -130, or 30 - 10 - 500 = -480 once he has escaped.
    for (const uint16_t king : kings_) {
        const int c = piece_cell_[king];
        if (c != 0)
            sum += KingEscaped(c) ? pieces_[king].escaped_value : pieces_[king].king_value;
    }
    return static_cast<float>(sum);
}

// Compares piece addresses, not contents, so it can hold only for the array given to Build or one
// sharing its pieces; a deep copy fails.
bool SearchBoard::Mirrors(const Tiles& tiles) const {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Piece* want = tiles[size_t(x + y * width_)]->piece.get();
            const uint16_t id = cells_[size_t(Cell(x, y))];
            const Piece* have = id == kEmpty ? nullptr : pieces_[id].source;
            if (want != have || (id != kEmpty && piece_cell_[id] != Cell(x, y)))
                return false;
        }
    }
    return true;
}

#include <cstring>

#include "rules/position.h"

namespace Tafl {

namespace {

// Boards up to this many cells (border included) flood-fill on the stack: every built-in map.
constexpr size_t kStackCells = 21 * 21;

}  // namespace

// The area reached from the King through empty squares must be walled in by the King's own
// pieces, touch no edge but the King's own, and hold at least one empty square.
bool Position::CheckDefendersFort(int cell) const {
    const uint16_t king = cells_[size_t(cell)];
    if (king == kEmpty || king == kOff || pieces_[king].kind != kKingPiece)
        return false;
    const int kx = X(cell);
    const int ky = Y(cell);
    if (!AtEdge(kx, ky))
        return false;
    // An edge is named by which of the four tests answers first: a corner is a side edge.
    auto edge_of = [this](int x, int y) {
        return x == 0 ? 0 : x == width_ - 1 ? 1 : y == 0 ? 2 : y == height_ - 1 ? 3 : 4;
    };
    const int king_edge = edge_of(kx, ky);
    const int king_team = pieces_[king].team;

    std::array<uint8_t, kStackCells> stack_visited;
    std::array<uint16_t, kStackCells> stack_queue;
    std::vector<uint8_t> heap_visited;
    std::vector<uint16_t> heap_queue;
    uint8_t* visited = stack_visited.data();
    uint16_t* queue = stack_queue.data();
    if (cells_.size() > kStackCells) {
        heap_visited.resize(cells_.size());
        heap_queue.resize(cells_.size());
        visited = heap_visited.data();
        queue = heap_queue.data();
    }
    std::memset(visited, 0, cells_.size());
    size_t head = 0;
    size_t tail = 0;
    visited[cell] = 1;
    auto enqueue_neighbours = [&](int c) {
        for (const int d : dir_) {
            const int n = c + d;
            if (cells_[size_t(n)] != kOff && visited[n] == 0) {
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
    return found_empty;
}

bool Position::KingEscaped(int cell) const {
    if (AtEdge(X(cell), Y(cell)) && (!rules_.corner_exit || CheckDefendersFort(cell)))
        return true;
    return IsExit(cell);
}

int Position::Victory() const {
    if (!rules_.corner_exit) {
        // The first King on the edge in board order, rows from the bottom.
        int first = 0;
        for (const uint16_t king : kings_) {
            const int c = piece_cell_[king];
            if (c != 0 && AtEdge(X(c), Y(c)) && (first == 0 || c < first))
                first = c;
        }
        if (first != 0)
            return pieces_[At(first)].team;
    }
    if (side_count_[0] == 0)
        return kDefenders;
    if (side_count_[1] == 0)
        return kAttackers;
    return kNoTeam;
}

}  // namespace Tafl

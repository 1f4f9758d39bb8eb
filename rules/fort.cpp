#include <array>
#include <vector>

#include "rules/board_rules.h"

using namespace Tafl;

namespace {

// Visited flags and a FIFO queue of square indices for one flood fill. Each square enters the
// queue at most once, so the queue never holds more than the board has squares. Boards up to
// 19 x 19 (every built-in map) stay on the stack; the search calls this for every King move
// to the edge.
class FloodScratch {
  public:
    explicit FloodScratch(size_t squares) {
        if (squares > kStackSquares) {
            heap_visited_.assign(squares, 0);
            heap_queue_.resize(squares);
            visited_ = heap_visited_.data();
            queue_ = heap_queue_.data();
        } else {
            stack_visited_.fill(0);
        }
    }
    bool Visit(int index) {
        if (visited_[index] != 0) {
            return false;
        }
        visited_[index] = 1;
        return true;
    }
    void Push(int index) { queue_[tail_++] = index; }
    bool Empty() const { return head_ == tail_; }
    int Pop() { return queue_[head_++]; }

  private:
    static constexpr size_t kStackSquares = 19 * 19;
    std::array<uint8_t, kStackSquares> stack_visited_;
    std::array<int, kStackSquares> stack_queue_;
    std::vector<uint8_t> heap_visited_;
    std::vector<int> heap_queue_;
    uint8_t* visited_ = stack_visited_.data();
    int* queue_ = stack_queue_.data();
    size_t head_ = 0;
    size_t tail_ = 0;
};

}  // namespace

// The area reached from the King through empty squares must be walled in by the King's own
// pieces, touch no edge but the King's own, and hold at least one empty square.
bool BoardRules::CheckDefendersFort(int x, int y, const Tiles& board_state) const {
    const PiecePtr& king = StateAt(board_state, x, y).piece;
    if (king == nullptr || !king->IsKing() || !AtEdge(x, y)) {
        return false;
    }
    const Vector2Int king_edge = AdjacentEdge(x, y);
    FloodScratch scratch(board_state.size());
    scratch.Visit(Index(x, y));
    auto enqueue_neighbours = [&](int cx, int cy) {
        for (size_t d = 0; d < orth_directions.size(); d += 2) {
            const int nx = cx + orth_directions[d];
            const int ny = cy + orth_directions[d + 1];
            if (Inside(nx, ny) && scratch.Visit(Index(nx, ny))) {
                scratch.Push(Index(nx, ny));
            }
        }
    };
    enqueue_neighbours(x, y);
    bool found_empty = false;
    while (!scratch.Empty()) {
        const Tile& t = *board_state[scratch.Pop()];
        if (t.piece == nullptr) {
            enqueue_neighbours(t.x, t.y);
            found_empty = true;
        } else if (t.piece->team != king->team) {
            return false;
        }
        if (AtEdge(t.x, t.y) && !(AdjacentEdge(t.x, t.y) == king_edge)) {
            return false;
        }
    }
    return found_empty;
}

#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "ai/strong/evaluation.h"
#include "ai/strong/position.h"

namespace Strong {

// One thread's buffers for one ply of the search.
struct Ply {
    MoveList list;
    std::array<int, kMaxMoves> scores;
    std::array<uint16_t, kMaxMoves> deferred;  // indices into list
    Position::Undo undo;
    KingEscape escape;
};

// Selection sort one step at a time: brings the best-scored move from `i` on to `i`.
inline PackedMove PickNext(Ply& p, int i) {
    int best = i;
    for (int j = i + 1; j < p.list.size; ++j) {
        if (p.scores[size_t(j)] > p.scores[size_t(best)])
            best = j;
    }
    std::swap(p.scores[size_t(i)], p.scores[size_t(best)]);
    std::swap(p.list.moves[size_t(i)], p.list.moves[size_t(best)]);
    return p.list.moves[size_t(i)];
}

}  // namespace Strong

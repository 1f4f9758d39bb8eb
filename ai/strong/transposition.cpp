#include "ai/strong/transposition.h"

#include <algorithm>

namespace Strong {

TranspositionTable::TranspositionTable(size_t megabytes) {
    const size_t wanted = std::max<size_t>(1, megabytes * 1024 * 1024 / sizeof(Entry));
    size_t size = 1;
    while (size * 2 <= wanted)
        size *= 2;
    slots_.assign(size, Entry{});
    mask_ = size - 1;
}

void TranspositionTable::Clear() {
    std::fill(slots_.begin(), slots_.end(), Entry{});
}

void TranspositionTable::Store(uint64_t key, int depth, int score, Bound bound, PackedMove move) {
    Entry& e = slots_[size_t(key) & mask_];
    // Keep the best move of a position seen before when this search found none.
    if (move == 0 && e.key == key)
        move = e.move;
    e = Entry{key, move, int16_t(score), int8_t(depth), bound};
}

}  // namespace Strong

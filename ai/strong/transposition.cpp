/*
 * Maps a position's key to one slot by its low bits and keeps the entry there packed into one
 * 64-bit word. Store overwrites whatever the slot held; Probe recovers the key from both words
 * before it unpacks anything. Memory order is relaxed throughout, since the XOR check is what
 * pairs the two words.
 */
#include "ai/strong/transposition.h"

#include <algorithm>

namespace Strong {

namespace {

// The unsigned casts stop a negative score or depth from sign-extending over higher fields: score
// -1 sets bits 32 to 47 alone.
uint64_t Pack(const TranspositionTable::Entry& e) {
    return uint64_t(e.move) | uint64_t(uint16_t(e.score)) << 32 | uint64_t(uint8_t(e.depth)) << 48 |
           uint64_t(e.bound) << 56;
}

TranspositionTable::Entry Unpack(uint64_t data) {
    TranspositionTable::Entry e;
    e.move = PackedMove(data & 0xFFFFFFFFu);
    e.score = int16_t(uint16_t(data >> 32));
    e.depth = int8_t(uint8_t(data >> 48));
    e.bound = TranspositionTable::Bound(uint8_t(data >> 56));
    return e;
}

}  // namespace

TranspositionTable::TranspositionTable(size_t megabytes) {
    // With 16-byte slots, 16 megabytes give 1048576 entries, already a power of two, so the mask
    // is 1048575.
    const size_t wanted = std::max<size_t>(1, megabytes * 1024 * 1024 / sizeof(Slot));
    size_t size = 1;
    while (size * 2 <= wanted)
        size *= 2;
    slots_ = std::make_unique<Slot[]>(size);
    mask_ = size - 1;
}

void TranspositionTable::Clear() {
    for (size_t i = 0; i <= mask_; ++i) {
        slots_[i].check.store(0, std::memory_order_relaxed);
        slots_[i].data.store(0, std::memory_order_relaxed);
    }
}

bool TranspositionTable::Probe(uint64_t key, Entry& out) const {
    const Slot& slot = slots_[size_t(key) & mask_];
    const uint64_t data = slot.data.load(std::memory_order_relaxed);
    if ((slot.check.load(std::memory_order_relaxed) ^ data) != key)
        return false;
    out = Unpack(data);
    // A cleared slot matches key 0, as 0 ^ 0 is 0; its kNone bound still makes it a miss.
    return out.bound != kNone;
}

void TranspositionTable::Store(uint64_t key, int depth, int score, Bound bound, PackedMove move) {
    Slot& slot = slots_[size_t(key) & mask_];
    // Keep the best move of a position seen before when this search found none.
    if (move == 0) {
        Entry old;
        if (Probe(key, old))
            move = old.move;
    }
    const uint64_t data = Pack(Entry{move, int16_t(score), int8_t(depth), bound});
    slot.data.store(data, std::memory_order_relaxed);
    slot.check.store(key ^ data, std::memory_order_relaxed);
}

}  // namespace Strong

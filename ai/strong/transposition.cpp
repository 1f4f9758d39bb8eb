#include "ai/strong/transposition.h"

#include <algorithm>
#include <atomic>
#include <new>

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

// Shared with the other threads of a search.
std::atomic_ref<uint64_t> Word(uint64_t& word) {
    return std::atomic_ref<uint64_t>(word);
}

// A load only: the table's words are never const objects, only seen through a const table.
std::atomic_ref<uint64_t> Word(const uint64_t& word) {
    return std::atomic_ref<uint64_t>(const_cast<uint64_t&>(word));
}

}  // namespace

TranspositionTable::TranspositionTable(size_t megabytes) {
    const size_t wanted = std::max<size_t>(1, megabytes * 1024 * 1024 / sizeof(Slot));
    size_t size = 1;
    while (size * 2 <= wanted)
        size *= 2;
    slots_ = Allocate(size);
    mask_ = size - 1;
}

std::unique_ptr<TranspositionTable::Slot[], TranspositionTable::Free> TranspositionTable::Allocate(
    size_t count) {
    auto* slots = static_cast<Slot*>(std::calloc(count, sizeof(Slot)));
    if (slots == nullptr)
        throw std::bad_alloc();
    return std::unique_ptr<Slot[], Free>(slots);
}

// Between searches only. In place: the pages a search has touched stay, so the next search
// does not pay their faults again.
void TranspositionTable::Clear() {
    std::fill_n(slots_.get(), mask_ + 1, Slot{0, 0});
}

bool TranspositionTable::Probe(uint64_t key, Entry& out) const {
    const Slot& slot = slots_[size_t(key) & mask_];
    const uint64_t data = Word(slot.data).load(std::memory_order_relaxed);
    if ((Word(slot.check).load(std::memory_order_relaxed) ^ data) != key)
        return false;
    out = Unpack(data);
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
    Word(slot.data).store(data, std::memory_order_relaxed);
    Word(slot.check).store(key ^ data, std::memory_order_relaxed);
}

}  // namespace Strong

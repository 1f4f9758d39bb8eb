#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "ai/strong/position.h"

namespace Strong {

// What earlier searches learnt about a position, keyed by its Zobrist hash, shared by the
// threads of a search without a lock: a slot keeps its key XOR its data, so an entry torn by
// two writers no longer matches its key and reads as empty. A slot holds the newest entry.
class TranspositionTable {
  public:
    enum Bound : uint8_t { kNone, kExact, kLower, kUpper };
    struct Entry {
        PackedMove move = 0;
        int16_t score = 0;
        int8_t depth = 0;
        Bound bound = kNone;
    };

    // Rounded down to a power of two entries; at least one.
    explicit TranspositionTable(size_t megabytes);
    void Clear();
    bool Probe(uint64_t key, Entry& out) const;
    void Store(uint64_t key, int depth, int score, Bound bound, PackedMove move);

  private:
    // Plain words read and written through std::atomic_ref, so that the table can come from
    // calloc: the system's zeroed pages are touched only when a search reaches them, instead of
    // every one of them before the first search (a tenth of a second for 64 MB on some guests).
    struct Slot {
        uint64_t check;  // key ^ data
        uint64_t data;
    };
    struct Free {
        void operator()(Slot* slots) const { std::free(slots); }
    };
    // Zeroed slots; throws std::bad_alloc when there is no room.
    static std::unique_ptr<Slot[], Free> Allocate(size_t count);

    std::unique_ptr<Slot[], Free> slots_;
    size_t mask_ = 0;
};

}  // namespace Strong

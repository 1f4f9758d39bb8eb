#pragma once

#include <cstdint>
#include <vector>

#include "ai/strong/position.h"

namespace Strong {

// What earlier searches learnt about a position, keyed by its Zobrist hash. A slot holds the
// newest entry that landed on it.
class TranspositionTable {
  public:
    enum Bound : uint8_t { kNone, kExact, kLower, kUpper };
    struct Entry {
        uint64_t key = 0;
        PackedMove move = 0;
        int16_t score = 0;
        int8_t depth = 0;
        Bound bound = kNone;
    };

    // Rounded down to a power of two entries; at least one.
    explicit TranspositionTable(size_t megabytes);
    void Clear();
    const Entry* Probe(uint64_t key) const {
        const Entry& e = slots_[size_t(key) & mask_];
        return e.bound != kNone && e.key == key ? &e : nullptr;
    }
    void Store(uint64_t key, int depth, int score, Bound bound, PackedMove move);

  private:
    std::vector<Entry> slots_;
    size_t mask_ = 0;
};

}  // namespace Strong

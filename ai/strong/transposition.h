#pragma once

#include <atomic>
#include <cstdint>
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
    struct Slot {
        std::atomic<uint64_t> check{0};  // key ^ data
        std::atomic<uint64_t> data{0};
    };
    std::unique_ptr<Slot[]> slots_;
    size_t mask_ = 0;
};

}  // namespace Strong

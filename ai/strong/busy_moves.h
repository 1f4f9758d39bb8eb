#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace Strong {

// The moves other threads of a search are busy with, by a hash of the position and the move,
// so that a thread reaching the same node first searches the moves nobody else is on and
// comes back to the busy ones last. A lost or overwritten mark only costs duplicated work.
class BusyMoves {
  public:
    static uint64_t Key(uint64_t position, uint32_t move) {
        return position ^ (uint64_t(move) * 0x9E3779B97F4A7C15ull);
    }
    bool Busy(uint64_t key) const {
        return slots_[Index(key)].load(std::memory_order_relaxed) == key;
    }
    void Enter(uint64_t key) { slots_[Index(key)].store(key, std::memory_order_relaxed); }
    void Leave(uint64_t key) {
        uint64_t mine = key;
        slots_[Index(key)].compare_exchange_strong(mine, 0, std::memory_order_relaxed);
    }

  private:
    static constexpr size_t kSlots = size_t(1) << 15;
    static size_t Index(uint64_t key) { return size_t(key >> 40) & (kSlots - 1); }
    std::array<std::atomic<uint64_t>, kSlots> slots_{};
};

}  // namespace Strong

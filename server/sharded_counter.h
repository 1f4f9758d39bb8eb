#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

// A counter that many threads add to at once, each to a slot on a cache line of its own (picked
// by its thread's id); a read sums the slots. One atomic that every I/O thread adds to on every
// move keeps its cache line travelling between the cores.
class ShardedCounter {
  public:
    void Add(uint64_t n = 1) { slots_[Slot()].value.fetch_add(n, std::memory_order_relaxed); }
    uint64_t Load() const {
        uint64_t sum = 0;
        for (const Padded& slot : slots_) {
            sum += slot.value.load(std::memory_order_relaxed);
        }
        return sum;
    }

  private:
    static constexpr size_t kSlots = 16;  // the top 4 bits of a product
    struct alignas(64) Padded {
        std::atomic<uint64_t> value{0};
    };

    // Thread ids are addresses, alike in their low bits: the product's top bits spread them.
    static size_t Slot() {
        const uint64_t id = std::hash<std::thread::id>{}(std::this_thread::get_id());
        return size_t((id * 0x9E3779B97F4A7C15ull) >> 60);
    }

    std::array<Padded, kSlots> slots_{};
};

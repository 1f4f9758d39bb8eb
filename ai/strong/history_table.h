#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Strong {

// How often a quiet move (by side, from and to) refuted a node, shared by the threads of a
// search so that a thread joining a node orders its moves as well as the first one. Updates
// are not atomic as a whole: one lost between two threads only blurs the ordering.
class HistoryTable {
  public:
    // Room for `entries`, all zero; memory is only ever grown.
    void Reset(size_t entries) {
        if (entries > capacity_) {
            values_ = std::make_unique<std::atomic<int32_t>[]>(entries);
            capacity_ = entries;
        }
        for (size_t i = 0; i < entries; ++i)
            values_[i].store(0, std::memory_order_relaxed);
    }
    int32_t Get(size_t i) const { return values_[i].load(std::memory_order_relaxed); }
    void Add(size_t i, int32_t amount, int32_t cap) {
        values_[i].store(std::min(Get(i) + amount, cap), std::memory_order_relaxed);
    }

  private:
    std::unique_ptr<std::atomic<int32_t>[]> values_;
    size_t capacity_ = 0;
};

}  // namespace Strong

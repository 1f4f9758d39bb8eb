#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "ai/strong/ply.h"
#include "ai/strong/position.h"
#include "ai/strong/search.h"

namespace Strong {

// A node whose moves after the first the threads of a search share out: its opener searched
// the first move alone, then it and every thread that joins take the next move in order, each
// on its own position, with the best score so far as their alpha.
struct alignas(64) SplitPoint {
    std::mutex lock;
    // Set by the opener before the split opens; fixed while it is open.
    const SplitPoint* parent = nullptr;      // the split its opener was working under
    Ply* moves = nullptr;                    // the opener's, picked under the lock
    std::array<PackedMove, kMaxPly> path{};  // from the root
    int ply = 0;
    int depth = 0;
    int beta = 0;
    bool pv_node = false;
    // Under the lock.
    int next = 0;
    int alpha = 0;
    int best = 0;
    PackedMove best_move = 0;
    std::array<PackedMove, kMaxPly> pv{};  // from `ply` on
    int pv_length = 0;
    // Read without the lock.
    std::atomic<bool> open{false};
    std::atomic<bool> cutoff{false};  // refuted, or the search is stopping: leave it
    std::atomic<int> workers{0};      // its opener included
};

// Was `sp` or a split it lies under cut off.
inline bool CutAbove(const SplitPoint* sp) {
    for (; sp != nullptr; sp = sp->parent) {
        if (sp->cutoff.load(std::memory_order_relaxed))
            return true;
    }
    return false;
}

// Every thread's stack of split points, and how many threads wait for work.
class SplitPoints {
  public:
    static constexpr int kPerThread = 16;

    explicit SplitPoints(int threads)
        : threads_(threads),
          points_(std::make_unique<SplitPoint[]>(size_t(threads) * kPerThread)) {}
    int Threads() const { return threads_; }
    SplitPoint& Of(int thread, int i) { return points_[size_t(thread) * kPerThread + size_t(i)]; }

    // Joins an open split with a move left, one below `under` when that is given, outermost
    // first (the most work left); null when there is none.
    SplitPoint* Join(const SplitPoint* under) {
        for (int i = 0; i < kPerThread; ++i) {
            for (int t = 0; t < threads_; ++t) {
                SplitPoint& sp = Of(t, i);
                if (sp.open.load(std::memory_order_relaxed) && TryJoin(sp, under))
                    return &sp;
            }
        }
        return nullptr;
    }

    std::atomic<int> idle{0};

  private:
    static bool TryJoin(SplitPoint& sp, const SplitPoint* under) {
        std::lock_guard<std::mutex> guard(sp.lock);
        if (!sp.open.load(std::memory_order_relaxed) || sp.cutoff.load(std::memory_order_relaxed) ||
            sp.next >= sp.moves->list.size)
            return false;
        if (under != nullptr) {
            const SplitPoint* up = sp.parent;
            while (up != nullptr && up != under)
                up = up->parent;
            if (up == nullptr)
                return false;
        }
        sp.workers.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    int threads_;
    std::unique_ptr<SplitPoint[]> points_;
};

}  // namespace Strong

// Sharing out a node's moves among the threads of a search ("young brothers wait"): a node
// deep enough, its first move searched alone and no cut-off yet, opens a split point; its
// thread and every idle one take its remaining moves one by one until none is left or one
// refutes the node.

#include <thread>

#include "ai/strong/worker.h"

namespace Strong {

namespace {

constexpr int kSplitDepth = 3;  // shallower nodes are cheaper to search alone than to share

}  // namespace

bool Engine::Worker::CanSplit(int depth) const {
    return splits_ != nullptr && depth >= kSplitDepth && split_count_ < SplitPoints::kPerThread &&
           splits_->idle.load(std::memory_order_relaxed) > 0 && !Stopped();
}

void Engine::Worker::Split(Ply& p, int ply, int depth, int next, int& alpha, int beta, bool pv_node,
                           int& best, PackedMove& best_move) {
    SplitPoint& sp = splits_->Of(thread_, split_count_++);
    {
        std::lock_guard<std::mutex> guard(sp.lock);
        sp.parent = active_;
        sp.moves = &p;
        for (int j = 0; j < ply; ++j)
            sp.path[size_t(j)] = line_[size_t(root_index_ + j)];
        sp.ply = ply;
        sp.depth = depth;
        sp.beta = beta;
        sp.pv_node = pv_node;
        sp.next = next;
        sp.alpha = alpha;
        sp.best = best;
        sp.best_move = best_move;
        sp.pv_length = pv_length_[size_t(ply)];
        for (int j = ply; j < sp.pv_length; ++j)
            sp.pv[size_t(j)] = pv_[size_t(ply)][size_t(j)];
        sp.cutoff.store(false, std::memory_order_relaxed);
        sp.workers.store(1, std::memory_order_relaxed);
        sp.open.store(true, std::memory_order_relaxed);
    }
    active_ = &sp;
    Share(sp);
    {
        std::lock_guard<std::mutex> guard(sp.lock);
        sp.open.store(false, std::memory_order_relaxed);
    }
    AwaitHelpers(sp);
    active_ = sp.parent;
    // A cut-off of this split is its own business; one above it still stops this thread.
    cut_ = !aborted_ && CutAbove(active_);
    {
        std::lock_guard<std::mutex> guard(sp.lock);
        alpha = sp.alpha;
        best = sp.best;
        best_move = sp.best_move;
        pv_length_[size_t(ply)] = sp.pv_length;
        for (int j = ply; j < sp.pv_length; ++j)
            pv_[size_t(ply)][size_t(j)] = sp.pv[size_t(j)];
    }
    --split_count_;
}

// Takes the split's next move until none is left, the split is cut off or this thread stops.
void Engine::Worker::Share(SplitPoint& sp) {
    Ply& p = *sp.moves;
    const int ply = sp.ply;
    for (;;) {
        int i = 0;
        int alpha = 0;
        PackedMove m = 0;
        bool quiet = false;
        {
            std::lock_guard<std::mutex> guard(sp.lock);
            if (sp.cutoff.load(std::memory_order_relaxed) || sp.next >= p.list.size)
                return;
            i = sp.next++;
            m = PickNext(p, i);
            quiet = Quiet(p.scores[size_t(i)]);
            alpha = sp.alpha;
        }
        const int score = SearchShared(sp, m, i, quiet, alpha);
        if (Stopped())
            return;
        std::lock_guard<std::mutex> guard(sp.lock);
        if (score <= sp.best)
            continue;
        sp.best = score;
        sp.best_move = m;
        if (score <= sp.alpha)
            continue;
        sp.alpha = score;
        sp.pv[size_t(ply)] = m;
        for (int j = ply + 1; j < pv_length_[size_t(ply + 1)]; ++j)
            sp.pv[size_t(j)] = pv_[size_t(ply + 1)][size_t(j)];
        sp.pv_length = std::max(pv_length_[size_t(ply + 1)], ply + 1);
        if (score >= sp.beta) {
            sp.cutoff.store(true, std::memory_order_relaxed);
            if (quiet)
                UpdateQuiet(m, sp.depth, ply);
            return;
        }
    }
}

// SearchMove on a split, where other threads may raise alpha meanwhile: a move that beats the
// alpha it was searched with but not the raised one is tried again against the raised one.
int Engine::Worker::SearchShared(SplitPoint& sp, PackedMove m, int i, bool quiet, int alpha) {
    const int ply = sp.ply;
    const int depth = sp.depth;
    const int reduction = Reduction(depth, i, quiet);
    int score = Visit(m, ply, depth - 1 - reduction, alpha, alpha + 1, false);
    if (score > alpha && reduction > 0 && !Stopped())
        score = Visit(m, ply, depth - 1, alpha, alpha + 1, false);
    while (score > alpha && !Stopped()) {
        const int raised = SharedAlpha(sp);
        if (score > raised) {
            alpha = std::max(alpha, raised);
            break;
        }
        alpha = raised;
        score = Visit(m, ply, depth - 1, alpha, alpha + 1, false);
    }
    if (score > alpha && score < sp.beta && sp.pv_node && !Stopped())
        score = Visit(m, ply, depth - 1, alpha, sp.beta, true);
    return score;
}

int Engine::Worker::SharedAlpha(SplitPoint& sp) {
    std::lock_guard<std::mutex> guard(sp.lock);
    return sp.alpha;
}

// Until the last helper has left, works on the splits they opened below this one. A stop seen
// here cuts the split so that the helpers leave too.
void Engine::Worker::AwaitHelpers(SplitPoint& sp) {
    while (sp.workers.load(std::memory_order_acquire) > 1) {
        if (!aborted_ && OutOfTime())
            aborted_ = true;
        if (aborted_)
            sp.cutoff.store(true, std::memory_order_relaxed);
        else if (!CutAbove(&sp)) {
            if (SplitPoint* below = splits_->Join(&sp)) {
                Join(*below, sp.ply);
                continue;
            }
        }
        std::this_thread::yield();
    }
}

// Plays the way from this thread's position at `from_ply` to the split, shares its moves out,
// and goes back.
void Engine::Worker::Join(SplitPoint& sp, int from_ply) {
    for (int j = from_ply; j < sp.ply; ++j) {
        line_[size_t(root_index_ + j)] = sp.path[size_t(j)];
        pos_.Make(sp.path[size_t(j)], path_undo_[size_t(j)]);
    }
    const SplitPoint* outer = active_;
    active_ = &sp;
    Share(sp);
    active_ = outer;
    cut_ = false;
    for (int j = sp.ply - 1; j >= from_ply; --j)
        pos_.Unmake(path_undo_[size_t(j)]);
    std::lock_guard<std::mutex> guard(sp.lock);
    sp.workers.fetch_sub(1, std::memory_order_release);
}

void Engine::Worker::Help(const std::atomic<bool>& done) {
    splits_->idle.fetch_add(1, std::memory_order_relaxed);
    while (!done.load(std::memory_order_acquire) && !aborted_) {
        if (SplitPoint* sp = splits_->Join(nullptr)) {
            splits_->idle.fetch_sub(1, std::memory_order_relaxed);
            Join(*sp, 0);
            splits_->idle.fetch_add(1, std::memory_order_relaxed);
        } else {
            std::this_thread::yield();
        }
    }
    splits_->idle.fetch_sub(1, std::memory_order_relaxed);
    published_.store(nodes_, std::memory_order_relaxed);
}

}  // namespace Strong

/*
 * Runs each started routine step by step. Start executes the first step at once; a step then
 * either leaves a wait in its entry through a Suspend call or ends the routine, and the two Resume
 * passes poll those waits through Due. Finished entries stay in the list until the outermost run
 * or pass is over and Sweep can erase them, which keeps indexes and references valid meanwhile.
 */
#include "engine/core/routine_scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Frame times are sums of float durations; this keeps a 1 s wait from slipping a frame.
constexpr double kTimeSlack = 1e-6;
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    // Only top frames are destroyed here: a routine awaited as a temporary lives in its parent's
    // frame and goes with it.
    for (auto& entry : entries_) {
        if (entry->top) {
            entry->top.destroy();
        }
    }
}

RoutineId RoutineScheduler::Start(Routine routine, const Component* owner) {
    auto entry = std::make_unique<RoutineEntry>();
    entry->scheduler = this;
    entry->id = next_id_++;
    entry->owner = owner;
    entry->top = routine.Release();
    if (!entry->top) {
        // Ids start at 1, so 0 can tell the caller that nothing was started.
        return 0;
    }
    // Must precede the first run, because the awaiters find their entry through the promise.
    entry->top.promise().entry = entry.get();
    entry->current = entry->top;
    RoutineEntry& started = *entry;
    entries_.push_back(std::move(entry));
    Run(started);
    // Read before Sweep, which frees the entry if the routine ended in its first step.
    const RoutineId id = started.id;
    Sweep();
    return id;
}

void RoutineScheduler::Run(RoutineEntry& entry) {
    ++depth_;
    entry.running = true;
    // Cleared so that after the step `wait` holds only what that step asked for.
    entry.wait = RoutineEntry::WaitKind::None;
    entry.current.resume();
    entry.running = false;
    // `finished` is already set here if the routine was stopped during its own step.
    if (entry.finished || entry.top.done()) {
        Finish(entry);
    }
    --depth_;
}

void RoutineScheduler::Finish(RoutineEntry& entry) {
    entry.finished = true;
    // A frame cannot be destroyed while it executes, so a running one is only marked; Run calls
    // Finish again once the step has suspended.
    if (!entry.running && entry.top) {
        entry.top.destroy();
        entry.top = {};
    }
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& entry : entries_) {
        if (entry->id == id && !entry->finished) {
            Finish(*entry);
        }
    }
    Sweep();
}

void RoutineScheduler::StopOwnedBy(const Component* owner) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i]->owner == owner && !entries_[i]->finished) {
            Finish(*entries_[i]);
        }
    }
    Sweep();
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](const auto& e) { return e->id == id && !e->finished; });
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [](const auto& e) { return !e->finished; }));
}

bool RoutineScheduler::Due(const RoutineEntry& entry, bool end_of_frame) const {
    using Kind = RoutineEntry::WaitKind;
    if (entry.finished || entry.running) {
        return false;
    }
    if (end_of_frame) {
        // Accepts the current frame, unlike the waits below, which need a later one.
        return entry.wait == Kind::EndOfFrame && clock_.frame >= entry.wake_frame;
    }
    switch (entry.wait) {
        case Kind::Time:
            // The slack works like this: a wait due at 3.0 resumes at time 2.9999995, since adding
            // 1e-6 passes 3.0.
            return clock_.frame > entry.wake_frame && clock_.time + kTimeSlack >= entry.wake_time;
        case Kind::NextFrame:
            return clock_.frame > entry.wake_frame;
        default:
            return false;
    }
}

void RoutineScheduler::ResumeTimed() {
    // Holds off Sweep for the whole pass, so a routine that ends or is stopped does not shift the
    // indexes.
    ++depth_;
    // Routines started during this pass ran their first step already; they wait for later.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (Due(*entries_[i], false)) {
            Run(*entries_[i]);
        }
    }
    --depth_;
    Sweep();
}

void RoutineScheduler::ResumeEndOfFrame() {
    ++depth_;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (Due(*entries_[i], true)) {
            Run(*entries_[i]);
        }
    }
    --depth_;
    Sweep();
}

void RoutineScheduler::SuspendFor(RoutineEntry& entry, double seconds) {
    SuspendUntil(entry, clock_.time + seconds);
}

void RoutineScheduler::SuspendUntil(RoutineEntry& entry, double time) {
    entry.wait = RoutineEntry::WaitKind::Time;
    entry.wake_time = time;
    // Together with the strict comparison in Due, this makes a zero wait or a time already past
    // resume in the next frame.
    entry.wake_frame = clock_.frame;
}

void RoutineScheduler::SuspendNextFrame(RoutineEntry& entry) {
    entry.wait = RoutineEntry::WaitKind::NextFrame;
    entry.wake_frame = clock_.frame;
}

void RoutineScheduler::SuspendEndOfFrame(RoutineEntry& entry) {
    // In frame 7, a request made before the end-of-frame phase wakes in frame 7, one made inside
    // it in frame 8.
    entry.wait = RoutineEntry::WaitKind::EndOfFrame;
    // Asked for during this frame's end-of-frame phase: the next frame's.
    entry.wake_frame = clock_.in_end_of_frame ? clock_.frame + 1 : clock_.frame;
}

void RoutineScheduler::Sweep() {
    if (depth_ > 0) {
        return;
    }
    for (auto& entry : entries_) {
        if (entry->finished && entry->top) {
            // The entry holds a bare handle, so erasing it alone would leak the frame.
            entry->top.destroy();
            entry->top = {};
        }
    }
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->finished; }),
        entries_.end());
}

}  // namespace engine

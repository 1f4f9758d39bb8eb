#pragma once

#include <coroutine>
#include <memory>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace engine {

class Component;
class RoutineScheduler;

// The scheduler's record of one started routine. `current` is the innermost routine to resume
// (a routine awaiting another waits inside it).
struct RoutineEntry {
    enum class WaitKind { None, Time, NextFrame, EndOfFrame };

    RoutineScheduler* scheduler = nullptr;
    RoutineId id = 0;
    const Component* owner = nullptr;
    Routine::Handle top;
    std::coroutine_handle<> current;
    WaitKind wait = WaitKind::None;
    double wake_time = 0;
    uint64_t wake_frame = 0;
    bool running = false;
    bool finished = false;
};

// Keeps every started routine and resumes each at the phase of the frame its wait asks for.
// Stopping a routine that is running right now takes effect when it next suspends.
class RoutineScheduler {
  public:
    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineId Start(Routine routine, const Component* owner);
    void Stop(RoutineId id);
    void StopOwnedBy(const Component* owner);
    bool IsRunning(RoutineId id) const;
    size_t Count() const;

    // Frame phases.
    void ResumeTimed();
    void ResumeEndOfFrame();

    // For the awaiters.
    void SuspendFor(RoutineEntry& entry, double seconds);
    void SuspendUntil(RoutineEntry& entry, double time);
    void SuspendNextFrame(RoutineEntry& entry);
    void SuspendEndOfFrame(RoutineEntry& entry);

  private:
    void Run(RoutineEntry& entry);
    void Finish(RoutineEntry& entry);
    bool Due(const RoutineEntry& entry, bool end_of_frame) const;
    void Sweep();

    const Clock& clock_;
    std::vector<std::unique_ptr<RoutineEntry>> entries_;
    RoutineId next_id_ = 1;
    int depth_ = 0;  // > 0 while resuming: entries are erased only at depth 0
};

}  // namespace engine

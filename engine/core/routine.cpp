/*
 * Passes control between coroutines and the scheduler. Awaiting a routine makes it the entry's
 * `current` and jumps into it; when it ends, its final awaiter jumps back to the parent. The wait
 * types record their condition in the shared entry and return control to whoever resumed the
 * routine.
 */
#include "engine/core/routine.h"

#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"

namespace engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& promise = h.promise();
    if (promise.continuation) {
        // Without this the scheduler would next resume the child, which has already ended.
        promise.entry->current = promise.continuation;
        return promise.continuation;
    }
    // A top-level routine has no parent, so control returns to the scheduler's resume() call.
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() const {
    // A failing routine ends; the rest of the frame goes on.
    try {
        // Rethrows the exception in flight to learn its type. A failed child still reaches its
        // final suspend, so its parent continues normally.
        throw;
    } catch (const std::exception& e) {
        Log::Write(std::string("Routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Write("Routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) {
        handle_.destroy();
    }
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = handle_.promise();
    // Sharing the parent's entry lets a wait at any nesting depth suspend the whole chain.
    child.entry = parent.promise().entry;
    child.continuation = parent;
    child.entry->current = handle_;
    return handle_;
}

void Wait::await_suspend(Routine::Handle h) const noexcept {
    RoutineEntry& entry = *h.promise().entry;
    entry.scheduler->SuspendFor(entry, seconds);
}

void WaitUntil::await_suspend(Routine::Handle h) const noexcept {
    RoutineEntry& entry = *h.promise().entry;
    entry.scheduler->SuspendUntil(entry, time);
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    RoutineEntry& entry = *h.promise().entry;
    entry.scheduler->SuspendNextFrame(entry);
}

void EndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    RoutineEntry& entry = *h.promise().entry;
    entry.scheduler->SuspendEndOfFrame(entry);
}

}  // namespace engine

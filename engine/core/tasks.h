#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/ref.h"

namespace engine {

// The outcome of a background task: a value, or the error that ended it.
template <class T>
struct TaskResult {
    std::optional<T> value;
    std::string error;
    bool Ok() const { return value.has_value(); }
};

// Runs functions on one worker thread, in the order given, and delivers each completion on the
// main thread at the start of the next frame (Engine::Frame calls DeliverCompleted). A
// completion whose owner was destroyed meanwhile is dropped. An exception thrown by the work
// becomes the result's error. Shutdown drops what has not started and waits for the rest.
class TaskQueue {
  public:
    TaskQueue() = default;
    ~TaskQueue() { Shutdown(); }
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    template <class T>
    void Run(std::function<T()> work, std::function<void(TaskResult<T>)> done,
             Ref<Trackable> owner = {}) {
        const bool owned = static_cast<bool>(owner);
        Post([work = std::move(work), done = std::move(done), owner, owned]() mutable {
            auto result = std::make_shared<TaskResult<T>>();
            try {
                result->value.emplace(work());
            } catch (const std::exception& e) {
                result->error = e.what();
            } catch (...) {
                result->error = "unknown error";
            }
            // Runs later on the main thread.
            return Completion([done = std::move(done), owner, owned, result]() {
                if (owned && !owner) {
                    return;
                }
                if (done) {
                    done(std::move(*result));
                }
            });
        });
    }

    // Main thread: calls every completion that arrived so far.
    void DeliverCompleted();
    // Blocks until nothing is queued or running (tests; shutdown).
    void WaitIdle();
    size_t Outstanding() const;
    void Shutdown();

  private:
    using Completion = std::function<void()>;
    using Job = std::function<Completion()>;

    void Post(Job job);
    void WorkerLoop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::deque<Completion> completions_;
    size_t running_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine

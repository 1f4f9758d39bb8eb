/*
 * Hands jobs to one worker thread and their completions back to the thread that calls
 * DeliverCompleted. mutex_ guards both queues, running_ and stopping_, but is released while a job
 * or a delivered completion runs, so either may queue more work.
 */
#include "engine/core/tasks.h"

namespace engine {

void TaskQueue::Post(Job job) {
    std::lock_guard lock(mutex_);
    if (stopping_) {
        return;
    }
    jobs_.push_back(std::move(job));
    // The thread is started by the first job, so an unused queue has none.
    if (!worker_.joinable()) {
        worker_ = std::thread([this] { WorkerLoop(); });
    }
    wake_.notify_one();
}

void TaskQueue::WorkerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) {
            return;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Counted before the lock is released; otherwise WaitIdle could see no jobs and none
        // running while this one is about to start.
        ++running_;
        lock.unlock();
        Completion completion = job();
        // Frees what the job captured while the lock is still released, so those destructors do
        // not run under mutex_.
        job = nullptr;
        lock.lock();
        completions_.push_back(std::move(completion));
        --running_;
        idle_.notify_all();
    }
}

void TaskQueue::DeliverCompleted() {
    std::deque<Completion> ready;
    {
        std::lock_guard lock(mutex_);
        // Completions that arrive during delivery wait for the next call.
        ready.swap(completions_);
    }
    for (Completion& completion : ready) {
        completion();
    }
}

void TaskQueue::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return stopping_ || (jobs_.empty() && running_ == 0); });
}

size_t TaskQueue::Outstanding() const {
    std::lock_guard lock(mutex_);
    return jobs_.size() + running_ + completions_.size();
}

void TaskQueue::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    idle_.notify_all();
    // Joined without holding mutex_, which the worker needs to store its last completion and to
    // see stopping_.
    if (worker_.joinable()) {
        worker_.join();
    }
    // Completions hold Refs and user callbacks: release them here, on the owning thread.
    std::lock_guard lock(mutex_);
    completions_.clear();
}

}  // namespace engine

/*
 * Moves lines from callers to the sink through one shared buffer: Write appends under the lock and
 * wakes the writer, and Run takes the whole batch and writes it unlocked.
 */
#include "server/async_log.h"

#include <utility>

AsyncLog::AsyncLog(LogFn sink, size_t max_pending)
    : sink_(std::move(sink)), max_pending_(max_pending), writer_([this] { Run(); }) {}

AsyncLog::~AsyncLog() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

void AsyncLog::Write(std::string line) {
    {
        std::lock_guard guard(lock_);
        if (pending_.size() >= max_pending_) {
            ++dropped_;
            return;
        }
        pending_.push_back(std::move(line));
    }
    wake_.notify_one();
}

void AsyncLog::Run() {
    std::vector<std::string> lines;
    for (;;) {
        size_t dropped = 0;
        bool stopping = false;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !pending_.empty() || dropped_ > 0; });
            // The swap empties the buffer in one step, so the sink runs without the lock and Write
            // can go on filling.
            lines.swap(pending_);
            dropped = std::exchange(dropped_, 0);
            stopping = stopping_;
        }
        for (const std::string& line : lines) {
            sink_(line);
        }
        lines.clear();
        if (dropped > 0) {
            sink_(std::to_string(dropped) + " log lines dropped: the log could not keep up");
        }
        // Read under the same lock as the swap, so lines accepted before the stop are in the batch
        // just written.
        if (stopping) {
            return;
        }
    }
}

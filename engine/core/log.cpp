/*
 * Sends each log line either to an installed sink or to stderr, with one mutex guarding the sink,
 * the debug flag and the writing itself. LogCapture swaps in a sink that gathers lines and puts
 * the previous one back when it ends, so nested captures must end in reverse order.
 */
#include "engine/core/log.h"

#include <iostream>
#include <mutex>
#include <vector>

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;
    Log::Sink sink;
    bool show_debug = false;
};

LogState& State() {
    // Built on first use, so logging works even from the constructors of other static objects.
    static LogState state;
    return state;
}

void WriteLine(LogLevel level, std::string_view line) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.sink) {
        // The sink is called with the mutex held and the mutex is not recursive, so a sink must
        // not call Log itself.
        state.sink(level, std::string(line));
    } else if (level == LogLevel::Normal || state.show_debug) {
        std::clog << line << '\n';
    }
}

}  // namespace

void Log::Write(std::string_view line) {
    WriteLine(LogLevel::Normal, line);
}

void Log::Debug(std::string_view line) {
    WriteLine(LogLevel::Debug, line);
}

void Log::ShowDebug(bool shown) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.show_debug = shown;
}

bool Log::DebugShown() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    return state.show_debug;
}

Log::Sink Log::SetSink(Sink sink) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // After the swap the parameter holds the old sink, which is handed back to the caller.
    std::swap(state.sink, sink);
    return sink;
}

struct LogCapture::Shared {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture(LogLevel lowest) : shared_(std::make_shared<Shared>()) {
    // The sink runs under the log's lock; it only needs its own for readers on other threads.
    previous_ = Log::SetSink([shared = shared_, lowest](LogLevel level, const std::string& line) {
        if (level == LogLevel::Debug && lowest != LogLevel::Debug)
            return;
        std::lock_guard lock(shared->mutex);
        shared->lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    Log::SetSink(std::move(previous_));
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(shared_->mutex);
    // Returns a copy made under the lock, so the caller can read it while other threads still log.
    return shared_->lines;
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(shared_->mutex);
    for (const std::string& line : shared_->lines) {
        if (line.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace engine

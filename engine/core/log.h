#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Normal, Debug };

// The engine's log: single plain lines on stderr unless a sink is set. Normal lines are for
// whoever runs the program (refusals, failures); debug lines are the chatter of the flow (every
// search, every turn) and reach stderr only once ShowDebug(true) is set. A sink gets every line
// with its level; tests install one (or a LogCapture) to read them. Safe from any thread.
class Log {
  public:
    using Sink = std::function<void(LogLevel level, const std::string& line)>;

    static void Write(std::string_view line);
    static void Debug(std::string_view line);
    // Debug lines on stderr too (the game's --verbose, TAFL_DEBUG=1).
    static void ShowDebug(bool shown);
    static bool DebugShown();
    // Replaces the sink and returns the previous one; an empty sink restores stderr.
    static Sink SetSink(Sink sink);
};

// Collects the log's lines while it lives, then restores the previous sink. Debug lines are
// collected only when asked for with LogLevel::Debug.
class LogCapture {
  public:
    explicit LogCapture(LogLevel lowest = LogLevel::Normal);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    bool Contains(std::string_view fragment) const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    Log::Sink previous_;
};

}  // namespace engine

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The engine's log: single plain lines, no levels. Lines go to stderr unless a sink is set;
// tests install a sink (or a LogCapture) to read them. Safe to call from any thread.
class Log {
  public:
    using Sink = std::function<void(const std::string& line)>;

    static void Write(std::string_view line);
    // Replaces the sink and returns the previous one; an empty sink restores stderr.
    static Sink SetSink(Sink sink);
};

// Collects every log line while it lives, then restores the previous sink.
class LogCapture {
  public:
    LogCapture();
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

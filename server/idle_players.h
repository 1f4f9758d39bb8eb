#pragma once

#include <chrono>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The identities the lobby keeps although they have no connection and no match (they hold an
// alias), least recently seen first: the first to be forgotten when they expire or when the
// table is full.
class IdlePlayers {
  public:
    using Clock = std::chrono::steady_clock;

    // `identity` was last seen at `seen`, which is never earlier than the last call's.
    void Add(const std::string& identity, Clock::time_point seen);
    void Remove(const std::string& identity);
    std::optional<std::string> Oldest() const;
    // The identities last seen before `cutoff`, oldest first; they are no longer held here.
    std::vector<std::string> TakeSeenBefore(Clock::time_point cutoff);
    size_t Size() const { return order_.size(); }

  private:
    struct Entry {
        std::string identity;
        Clock::time_point seen;
    };
    std::list<Entry> order_;
    std::unordered_map<std::string, std::list<Entry>::iterator> where_;
};

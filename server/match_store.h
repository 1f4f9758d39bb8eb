#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A running match as another process needs it to take the match over: who plays which side
// and every move so far (as "makemove" carries it), in order.
struct StoredMatch {
    uint64_t id = 0;
    std::array<std::string, 2> identities;  // by team: attackers, defenders
    std::array<std::string, 2> aliases;
    std::vector<std::string> moves;
};

// Where the lobby writes its running matches beyond its own memory. A server on its own has
// none; a cluster keeps them in Redis.
class MatchStore {
  public:
    virtual ~MatchStore() = default;
    virtual void Started(const StoredMatch& match) = 0;
    // `before` is the number of moves the match had; a store refuses a move that does not
    // follow on from what it holds.
    virtual void Moved(uint64_t id, size_t before, const std::string& move) = 0;
    virtual void Ended(uint64_t id) = 0;
};

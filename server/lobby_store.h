#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A running match as another process needs it to take the match over: who plays which side
// and every move so far (as "makemove" carries it), in order.
struct StoredMatch {
    uint64_t id = 0;
    std::array<std::string, 2> identities;  // by team: attackers, defenders
    std::array<std::string, 2> aliases;
    std::vector<std::string> moves;
};

// What another process needs to take a lobby over: its running matches and who holds which
// alias.
struct StoredLobby {
    std::vector<StoredMatch> matches;
    std::vector<std::pair<std::string, std::string>> aliases;  // identity, alias
};

// Where the lobby writes what it must not lose beyond its own memory. A server on its own has
// none; a cluster keeps it in Redis.
class LobbyStore {
  public:
    virtual ~LobbyStore() = default;
    virtual void Started(const StoredMatch& match) = 0;
    // `before` is the number of moves the match had; a store refuses a move that does not
    // follow on from what it holds.
    virtual void Moved(uint64_t id, size_t before, const std::string& move) = 0;
    virtual void Ended(uint64_t id) = 0;
    // `identity` holds `alias` now (in place of any it held before).
    virtual void Registered(const std::string& identity, const std::string& alias) = 0;
    // `identity` is forgotten, its alias with it.
    virtual void Forgot(const std::string& identity) = 0;
};

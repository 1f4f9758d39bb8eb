#pragma once

#include <cstdint>
#include <string>

// The names a cluster uses in Redis; server/README.md lists them with their types and expiry.
namespace ClusterKeys {

inline const std::string kLeader = "tafl:leader";    // string: the coordinating process
inline const std::string kMatches = "tafl:matches";  // set: ids of the running matches
inline const std::string kAliases = "tafl:aliases";  // hash: identity -> alias
inline const std::string kLobby = "tafl:lobby";      // channel: to the coordinator
inline const std::string kNodes = "tafl:nodes";      // channel: to every process

inline std::string Match(uint64_t id) {
    return "tafl:match:" + std::to_string(id);  // hash: players and aliases by team
}
inline std::string Moves(uint64_t id) {
    return Match(id) + ":moves";  // list: the moves, in order
}
inline std::string Node(const std::string& node) {
    return "tafl:node:" + node;  // channel: to one process's connections
}

}  // namespace ClusterKeys

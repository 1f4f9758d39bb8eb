#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

// The names a cluster uses in Redis; server/README.md lists them with their types and expiry.
namespace ClusterKeys {

inline const std::string kLeader = "tafl:leader";    // string: the coordinating process
inline const std::string kMatches = "tafl:matches";  // set: ids of the running matches
inline const std::string kAliases = "tafl:aliases";  // hash: identity -> alias
inline const std::string kLobby = "tafl:lobby";      // channel: to the coordinator
inline const std::string kNodes = "tafl:nodes";      // channel: to every process

// Seconds a match and its moves are kept after their last write: matches nobody plays any more
// (every process gone for a day) do not stay for ever.
inline constexpr const char* kMatchLifetime = "86400";

inline std::string Match(uint64_t id) {
    return "tafl:match:" + std::to_string(id);  // hash: players and aliases by team
}
inline std::string Moves(uint64_t id) {
    return Match(id) + ":moves";  // list: the moves, in order
}
inline std::string Played(uint64_t id) {
    return Match(id) + ":played";  // channel: each move as it is stored
}
// The match whose Played channel `channel` is; none for any other channel.
inline std::optional<uint64_t> PlayedMatch(const std::string& channel) {
    const std::string prefix = "tafl:match:", suffix = ":played";
    if (channel.size() <= prefix.size() + suffix.size() || !channel.starts_with(prefix) ||
        !channel.ends_with(suffix)) {
        return std::nullopt;
    }
    uint64_t id = 0;
    const char* end = channel.data() + channel.size() - suffix.size();
    const auto [at, ec] = std::from_chars(channel.data() + prefix.size(), end, id);
    return ec == std::errc() && at == end ? std::optional(id) : std::nullopt;
}
inline std::string Node(const std::string& node) {
    return "tafl:node:" + node;  // channel: to one process's connections
}

}  // namespace ClusterKeys

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Where the server has a player, sent in "sync": "Menu", "Queue" or "Game", the player's team,
// the team on turn and the board's JSON text (not compressed).
struct SyncInfo {
    std::string state;
    int32_t team = 0;
    int32_t current_team = 0;
    std::string board;

    bool operator==(const SyncInfo&) const = default;
};

// Compact JSON, members in the order above. Reading throws DecodeError on a wrong member type;
// missing members keep their initial values.
std::string ToJson(const SyncInfo& info);
SyncInfo SyncInfoFromJson(std::string_view text);

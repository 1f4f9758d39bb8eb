#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

// What a match's channel (ClusterKeys::Played) carries for each stored move: its place in the
// list and its text, published by the script that stored it.
inline std::string PlayedNote(size_t index, const std::string& move) {
    return nlohmann::json{{"i", index}, {"v", move}}.dump();
}

/*
 * Converts moves to and from JSON text, building the text by hand and reading it strictly.
 * MoveFromJson parses first, then ReadPoint takes each end of the move and Coordinate each number
 * in it. Extra members are ignored, and whether a point lies on a board is not checked here.
 */
#include "net/move_json.h"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "net/decode_error.h"

using nlohmann::json;

namespace {

int32_t Coordinate(const json& point, const char* key) {
    const auto it = point.find(key);
    // The type test comes first, since get would throw the library's own exception on a string.
    // 4.0 counts as a float and is refused; 2147483648 is read in 64 bits, so it fails the range
    // test instead of being narrowed.
    if (it == point.end() || !it->is_number_integer() || it->get<int64_t>() < INT32_MIN ||
        it->get<int64_t>() > INT32_MAX) {
        throw DecodeError(std::string("move coordinate \"") + key + "\" missing or not an int");
    }
    return static_cast<int32_t>(it->get<int64_t>());
}

Tafl::Point ReadPoint(const json& move, const char* key) {
    const auto it = move.find(key);
    if (it == move.end() || !it->is_object()) {
        throw DecodeError(std::string("move member \"") + key + "\" missing or not an object");
    }
    return {Coordinate(*it, "x"), Coordinate(*it, "y")};
}

}  // namespace

std::string ToJson(const Tafl::Move& move) {
    return "{\"from\":{\"x\":" + std::to_string(move.from.x) +
           ",\"y\":" + std::to_string(move.from.y) +
           "},\"to\":{\"x\":" + std::to_string(move.to.x) + ",\"y\":" + std::to_string(move.to.y) +
           "}}";
}

Tafl::Move MoveFromJson(std::string_view text) {
    json parsed;
    try {
        // A move nests two deep; refuse deeper text before it is built.
        parsed = json::parse(text, [](int depth, json::parse_event_t event, json&) {
            // The outer object starts at depth 0 and a point at depth 1, so a container inside a
            // point is the first refused.
            if (depth >= 2 && (event == json::parse_event_t::object_start ||
                               event == json::parse_event_t::array_start)) {
                throw DecodeError("move text nests too deep");
            }
            return true;
        });
    } catch (const json::exception& e) {
        throw DecodeError(std::string("move is not JSON: ") + e.what());
    }
    if (!parsed.is_object()) {
        throw DecodeError("move is not a JSON object");
    }
    return {ReadPoint(parsed, "from"), ReadPoint(parsed, "to")};
}

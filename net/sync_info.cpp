/*
 * Writes a SyncInfo as flat JSON by joining strings, and reads one back by parsing the text, then
 * copying the known members out through Read; unknown members are ignored.
 */
#include "net/sync_info.h"

#include <type_traits>

#include <nlohmann/json.hpp>

#include "net/decode_error.h"
#include "net/json_quote.h"

using nlohmann::json;

namespace {

template <typename T>
void Read(const json& object, const char* key, T& field) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return;
    }
    // Integers of either sign pass for the numeric fields; 1.0, true and null do not.
    const bool ok = std::is_same_v<T, std::string> ? it->is_string() : it->is_number_integer();
    if (!ok) {
        throw DecodeError(std::string("sync member \"") + key + "\" has the wrong type");
    }
    field = it->get<T>();
}

}  // namespace

std::string ToJson(const SyncInfo& info) {
    // The board's JSON goes in as a quoted string: as a nested object, SyncInfoFromJson would
    // refuse it.
    return "{\"state\":" + Quoted(info.state) + ",\"team\":" + std::to_string(info.team) +
           ",\"current_team\":" + std::to_string(info.current_team) +
           ",\"board\":" + Quoted(info.board) + "}";
}

SyncInfo SyncInfoFromJson(std::string_view text) {
    json parsed;
    try {
        parsed = json::parse(text, [](int depth, json::parse_event_t event, json&) {
            // The outermost bracket arrives at depth 0, so {"team":[1]} stops at its "[", depth 1,
            // before any nested value is built.
            if (depth >= 1 && (event == json::parse_event_t::object_start ||
                               event == json::parse_event_t::array_start)) {
                throw DecodeError("sync text is not flat");
            }
            return true;
        });
    } catch (const json::exception& e) {
        throw DecodeError(std::string("sync is not JSON: ") + e.what());
    }
    // A top-level [1] or 5 gets past the depth test.
    if (!parsed.is_object()) {
        throw DecodeError("sync is not a JSON object");
    }
    SyncInfo info;
    Read(parsed, "state", info.state);
    Read(parsed, "team", info.team);
    Read(parsed, "current_team", info.current_team);
    Read(parsed, "board", info.board);
    return info;
}

#pragma once

#include <string>

#include <nlohmann/json.hpp>

// A note between processes as text; bytes that are not UTF-8 (a client's) are replaced, not
// thrown on.
inline std::string DumpNote(const nlohmann::json& note) {
    return note.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

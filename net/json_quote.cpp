/*
 * Writes a JSON string literal at the end of the caller's buffer, keeping what is already there.
 * Pure ASCII is escaped in a single pass; one byte of 0x80 or above sends the whole text through
 * nlohmann::json, which validates the UTF-8. Both paths add the surrounding quotes themselves.
 */
#include "net/json_quote.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace {

// The cast matters where char is signed: byte 0xC3 would be negative there and pass as ASCII.
bool AllAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text) {
    if (!AllAscii(text)) {
        out += nlohmann::json(std::string(text))
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    constexpr char kHex[] = "0123456789abcdef";
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += kHex[(c >> 4) & 0xF];
                    out += kHex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

std::string Quoted(std::string_view text) {
    std::string out;
    AppendQuoted(out, text);
    return out;
}

/*
 * Converts messages and headers to and from JSON text, and describes a message for logs. Writing
 * appends member by member through AppendQuoted; reading parses a flat object first and then
 * checks the type of each known member. Malformed input surfaces as DecodeError, an absent member
 * keeps its default and an unknown one is ignored.
 */
#include "net/message.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "net/decode_error.h"
#include "net/json_quote.h"

using nlohmann::json;

namespace {

// Both records are flat: anything nested is refused while parsing, before it is built.
json ParseFlatObject(std::string_view text, const char* record) {
    json parsed;
    try {
        // The outermost object starts at depth 0 and passes; in {"a":{}} the inner one starts at
        // depth 1 and throws.
        parsed = json::parse(text, [](int depth, json::parse_event_t event, json&) {
            if (depth >= 1 && (event == json::parse_event_t::object_start ||
                               event == json::parse_event_t::array_start)) {
                throw DecodeError("nested value");
            }
            return true;
        });
    } catch (const json::exception& e) {
        throw DecodeError(std::string(record) + " is not JSON: " + e.what());
    } catch (const DecodeError& e) {
        throw DecodeError(std::string(record) + " is not a flat object: " + e.what());
    }
    // A bare number or an empty array gets past the depth check, so the top-level type is tested
    // here.
    if (!parsed.is_object()) {
        throw DecodeError(std::string(record) + " is not a JSON object");
    }
    return parsed;
}

void ReadString(const json& object, const char* key, std::string& field, const char* record) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return;
    }
    // A null counts as a wrong type, not as absent.
    if (!it->is_string()) {
        throw DecodeError(std::string(record) + " member \"" + key + "\" is not a string");
    }
    field = it->get<std::string>();
}

}  // namespace

std::string Message::ToString() const {
    return "action: " + action + ", value: " + value;
}

std::string Message::Summary() const {
    constexpr size_t kLongest = 32;
    // An action that is empty, over 32 bytes, or holds a space, quote, control or non-ASCII byte
    // is cut to 32 bytes and quoted, so a line break shows as \n.
    const bool plain = !action.empty() && action.size() <= kLongest &&
                       std::all_of(action.begin(), action.end(),
                                   [](char c) { return c > 0x20 && c < 0x7F && c != '"'; });
    // Anything else could forge or flood a log line.
    const std::string shown = plain ? action : Quoted(action.substr(0, kLongest));
    return shown + ", " + std::to_string(value.size()) + (value.size() == 1 ? " byte" : " bytes");
}

Header Header::For(int32_t length) {
    return Header{std::endian::native == std::endian::little ? "little" : "big", "text/json",
                  "utf-8", length};
}

// One string, appended to: these are written for every frame sent.
std::string ToJson(const Message& message) {
    std::string out;
    // 24 is the length of the fixed text, quotes included; the extra eighth of the value leaves
    // room for its escapes.
    out.reserve(24 + message.action.size() + message.value.size() * 9 / 8);
    out += "{\"action\":";
    AppendQuoted(out, message.action);
    out += ",\"value\":";
    AppendQuoted(out, message.value);
    out += '}';
    return out;
}

std::string ToJson(const Header& header) {
    std::string out;
    // Fits a "little" header exactly when the length has ten digits: 94 fixed characters plus 10.
    out.reserve(104);
    out += "{\"byteorder\":";
    AppendQuoted(out, header.byteorder);
    out += ",\"content_type\":";
    AppendQuoted(out, header.content_type);
    out += ",\"content_encoding\":";
    AppendQuoted(out, header.content_encoding);
    out += ",\"content_length\":";
    out += std::to_string(header.content_length);
    out += '}';
    return out;
}

Message MessageFromJson(std::string_view text) {
    const json object = ParseFlatObject(text, "message");
    Message message;
    ReadString(object, "action", message.action, "message");
    ReadString(object, "value", message.value, "message");
    return message;
}

Header HeaderFromJson(std::string_view text) {
    const json object = ParseFlatObject(text, "header");
    Header header;
    ReadString(object, "byteorder", header.byteorder, "header");
    ReadString(object, "content_type", header.content_type, "header");
    ReadString(object, "content_encoding", header.content_encoding, "header");
    if (const auto it = object.find("content_length"); it != object.end()) {
        // Refuses 5.0 too, which parses as a float.
        if (!it->is_number_integer()) {
            throw DecodeError("header member \"content_length\" is not an integer");
        }
        // Read as the widest integer first, so an out-of-range length is refused, not wrapped.
        const bool in_range = it->is_number_unsigned()
                                  ? it->get<uint64_t>() <= uint64_t(INT32_MAX)
                                  : it->get<int64_t>() >= 0 && it->get<int64_t>() <= INT32_MAX;
        // 2147483648 is refused by the unsigned branch and -1 by the signed one, so the narrowing
        // cast below cannot change the value.
        if (!in_range) {
            throw DecodeError("header content_length out of range");
        }
        const auto length = it->get<int64_t>();
        header.content_length = static_cast<int32_t>(length);
    }
    return header;
}

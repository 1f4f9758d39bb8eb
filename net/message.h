#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One message of the online conversation: a verb and its argument (structured arguments are
// themselves JSON text).
struct Message {
    std::string action;
    std::string value;

    // "action: A, value: V", for debug lines only: values carry secrets and whole boards.
    std::string ToString() const;
    // "A, N bytes": the action (escaped and cut when it is no plain word) and the value's size.
    std::string Summary() const;
    bool operator==(const Message&) const = default;
};

// The header in front of every message on the wire. Only `content_length` is read on receipt;
// the three strings are informational.
struct Header {
    std::string byteorder;
    std::string content_type;
    std::string content_encoding;
    int32_t content_length = 0;

    // The header this machine writes for a content of `length` bytes.
    static Header For(int32_t length);
};

// Compact JSON texts: members in field order, no whitespace. Reading accepts members in any
// order, leaves missing ones at their initial value and throws DecodeError on anything that is
// not one flat object of the right member types.
std::string ToJson(const Message& message);
std::string ToJson(const Header& header);
Message MessageFromJson(std::string_view text);
Header HeaderFromJson(std::string_view text);

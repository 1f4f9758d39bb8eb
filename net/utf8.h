#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
namespace Utf8 {

// The code points of `text`, or none when it is not valid UTF-8.
std::optional<std::vector<char32_t>> CodePoints(std::string_view text);
inline bool IsValid(std::string_view text) {
    return CodePoints(text).has_value();
}

}  // namespace Utf8

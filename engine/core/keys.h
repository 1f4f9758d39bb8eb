#pragma once

#include <cstdint>

namespace engine {

// Key codes as the platforms report them (SDL keycode values; letters are lower-case ASCII).
namespace keys {
constexpr int32_t kBackspace = 8;
constexpr int32_t kTab = 9;
constexpr int32_t kReturn = 13;
constexpr int32_t kEscape = 27;
constexpr int32_t kSpace = 32;
constexpr int32_t kDelete = 127;
constexpr int32_t kHome = 0x4000004A;
constexpr int32_t kEnd = 0x4000004D;
constexpr int32_t kRight = 0x4000004F;
constexpr int32_t kLeft = 0x40000050;
constexpr int32_t kDown = 0x40000051;
constexpr int32_t kUp = 0x40000052;
constexpr int32_t kKeypadDivide = 0x40000054;
constexpr int32_t kKeypadEnter = 0x40000058;
constexpr int32_t kKeypadPeriod = 0x40000063;
// Keys that are not characters (arrows, function keys, the keypad) carry this bit.
constexpr int32_t kNotCharacter = 0x40000000;
constexpr int32_t Letter(char c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}
}  // namespace keys

}  // namespace engine

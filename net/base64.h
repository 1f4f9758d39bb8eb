#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Base64 text of RFC 4648, standard alphabet, with padding.
namespace Base64 {

std::string Encode(const std::vector<uint8_t>& bytes);
// Throws DecodeError on a character outside the alphabet, a length that is not a multiple of
// four or padding anywhere but at the end.
std::vector<uint8_t> Decode(std::string_view text);

}  // namespace Base64

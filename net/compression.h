#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The one compressed content of the conversation: a "map" value is the base64 text of a gzip
// stream of the board's UTF-8 text. Decompression stops with a DecodeError as soon as the
// output would pass FrameLimits::kMaxInflatedLength, so a small bomb never becomes a big buffer.
namespace Compression {

// base64 text -> gunzipped UTF-8 text.
std::string Decompress(const std::string& input);
// gzip stream -> its bytes, inflated in blocks of up to 4096 bytes.
std::vector<uint8_t> Decompress(const std::vector<uint8_t>& input);

// The sending side (the server's "map"): text -> base64 text of its gzip stream.
std::string Compress(const std::string& input);
std::vector<uint8_t> Compress(const std::vector<uint8_t>& input);

}  // namespace Compression

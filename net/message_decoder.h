#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "net/message.h"

// Turns the byte stream of one connection, cut into chunks anywhere, back into messages. Feed it
// the chunks in the order they were received. A "map" value comes out already decompressed.
//
// Limits: a header length of 0 or over FrameLimits::kMaxHeaderLength, a content length of 0 or
// over kMaxContentLength, bad JSON, bad base64/gzip or a "map" inflating past
// kMaxInflatedLength throw DecodeError; messages completed earlier in the same chunk are lost
// with it. Buffers grow only with bytes that actually arrived.
class MessageDecoder {
  public:
    std::vector<Message> Decode(std::span<const uint8_t> bytes);
    std::vector<Message> Decode(const std::vector<uint8_t>& bytes) {
        return Decode(std::span<const uint8_t>(bytes));
    }

  private:
    void ClearBuffers();

    uint16_t header_len = 0;              // 0 while the prefix has not been read
    std::optional<uint8_t> prefix_first;  // the prefix's first byte, when a chunk ended after it
    std::vector<uint8_t> header_buffer;
    std::vector<uint8_t> content_buffer;
    std::optional<Header> header;
};

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "net/frame_limits.h"
#include "net/message.h"

// Turns the byte stream of one connection, cut into chunks anywhere, back into messages. Feed it
// the chunks in the order they were received. A "map" value comes out already decompressed,
// unless the decoder was made to keep map values as they came (the server never needs a map,
// so it never pays for inflating one).
//
// Limits: a header length of 0 or over FrameLimits::kMaxHeaderLength, a content length of 0 or
// over the content limit (kMaxContentLength unless lowered), bad JSON, bad base64/gzip or a
// "map" inflating past kMaxInflatedLength throw DecodeError; messages completed earlier in the
// same chunk are lost with it. Buffers grow only with bytes that actually arrived.
class MessageDecoder {
  public:
    enum class MapValues { Inflate, Keep };

    explicit MessageDecoder(MapValues maps = MapValues::Inflate) : maps_(maps) {}

    // The largest content accepted from the next header on; at most kMaxContentLength.
    void SetMaxContentLength(size_t limit);

    std::vector<Message> Decode(std::span<const uint8_t> bytes);
    std::vector<Message> Decode(const std::vector<uint8_t>& bytes) {
        return Decode(std::span<const uint8_t>(bytes));
    }

  private:
    void ClearBuffers();

    MapValues maps_;
    size_t max_content_ = FrameLimits::kMaxContentLength;

    uint16_t header_len = 0;              // 0 while the prefix has not been read
    std::optional<uint8_t> prefix_first;  // the prefix's first byte, when a chunk ended after it
    std::vector<uint8_t> header_buffer;
    std::vector<uint8_t> content_buffer;
    std::optional<Header> header;
};

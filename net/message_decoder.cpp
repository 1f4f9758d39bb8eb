#include "net/message_decoder.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "net/compression.h"
#include "net/decode_error.h"
#include "net/frame_limits.h"

namespace {

std::string_view AsText(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::vector<Message> MessageDecoder::Decode(std::span<const uint8_t> bytes) {
    std::vector<Message> result;
    size_t pos = 0;
    while (pos < bytes.size()) {
        // Step 1. The 2-byte big-endian prefix, possibly split between chunks.
        if (header_len == 0) {
            if (!prefix_first) {
                prefix_first = bytes[pos++];
                if (pos == bytes.size()) {
                    break;
                }
            }
            const auto length = static_cast<uint16_t>(*prefix_first << 8 | bytes[pos++]);
            prefix_first.reset();
            if (length == 0 || length > FrameLimits::kMaxHeaderLength) {
                throw DecodeError("header length " + std::to_string(length) +
                                  " outside 1.." +
                                  std::to_string(FrameLimits::kMaxHeaderLength));
            }
            header_len = length;
            header_buffer.reserve(header_len);
        }

        // Step 2. The header; its length is bounded above, so it may be reserved.
        if (!header) {
            const size_t take = std::min(header_len - header_buffer.size(), bytes.size() - pos);
            header_buffer.insert(header_buffer.end(), bytes.begin() + long(pos),
                                 bytes.begin() + long(pos + take));
            pos += take;
            if (header_buffer.size() < header_len) {
                break;
            }
            Header parsed = HeaderFromJson(AsText(header_buffer));
            if (parsed.content_length <= 0 ||
                size_t(parsed.content_length) > FrameLimits::kMaxContentLength) {
                throw DecodeError("content length " + std::to_string(parsed.content_length) +
                                  " outside 1.." +
                                  std::to_string(FrameLimits::kMaxContentLength));
            }
            header = parsed;
        }

        // Step 3. The content; grown only by what arrives, never reserved from the header.
        const size_t length = size_t(header->content_length);
        const size_t take = std::min(length - content_buffer.size(), bytes.size() - pos);
        content_buffer.insert(content_buffer.end(), bytes.begin() + long(pos),
                              bytes.begin() + long(pos + take));
        pos += take;
        if (content_buffer.size() < length) {
            break;
        }
        Message message = MessageFromJson(AsText(content_buffer));
        if (message.action == "map") {
            message.value = Compression::Decompress(message.value);
        }
        ClearBuffers();
        result.push_back(std::move(message));
    }
    return result;
}

void MessageDecoder::ClearBuffers() {
    header_len = 0;
    prefix_first.reset();
    header.reset();
    header_buffer.clear();
    content_buffer.clear();
    // Release the memory of a large frame instead of keeping it for the connection's life.
    if (content_buffer.capacity() > 64 * 1024) {
        content_buffer.shrink_to_fit();
    }
}

#include "net/message_decoder.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "net/compression.h"
#include "net/decode_error.h"
#include "net/frame_limits.h"
#include "net/protocol_actions.h"

namespace {

std::string_view AsText(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string_view AsText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The compact flat objects our own encoder writes, read without building a JSON tree: members
// of plain printable ASCII strings (no escapes) or small non-negative integers, no whitespace.
// Anything else, duplicates of a known member included, answers "not handled" and goes to the
// full JSON reader, which gives the very same result or error.
class CompactObject {
  public:
    explicit CompactObject(std::string_view text) : text_(text) {}

    // Calls on_member(key, string_value, is_string, integer) for each member; false when the
    // text is outside the compact form or on_member refuses a member.
    template <typename OnMember>
    bool Read(OnMember&& on_member) {
        if (!Eat('{'))
            return false;
        if (Eat('}'))
            return pos_ == text_.size();
        while (true) {
            std::string_view key;
            if (!String(key) || !Eat(':'))
                return false;
            std::string_view text;
            int64_t number = 0;
            bool is_string = false;
            if (Peek() == '"') {
                if (!String(text))
                    return false;
                is_string = true;
            } else if (!Integer(number)) {
                return false;
            }
            if (!on_member(key, text, is_string, number))
                return false;
            if (Eat(','))
                continue;
            return Eat('}') && pos_ == text_.size();
        }
    }

  private:
    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    bool Eat(char c) {
        if (Peek() != c)
            return false;
        ++pos_;
        return true;
    }
    bool String(std::string_view& out) {
        if (!Eat('"'))
            return false;
        const size_t start = pos_;
        while (pos_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                out = text_.substr(start, pos_ - start);
                ++pos_;
                return true;
            }
            if (c < 0x20 || c > 0x7E || c == '\\')
                return false;
            ++pos_;
        }
        return false;
    }
    // 0, or a digit 1-9 then up to eight more digits: always an int32. A longer number is
    // left to the full reader before it is added up, so peer input never overflows here.
    bool Integer(int64_t& out) {
        constexpr size_t kMaxDigits = 9;
        const size_t start = pos_;
        out = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            if (pos_ - start == kMaxDigits) {
                return false;
            }
            out = out * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        const size_t digits = pos_ - start;
        return digits >= 1 && (digits == 1 || text_[start] != '0');
    }

    std::string_view text_;
    size_t pos_ = 0;
};

Header ReadHeader(std::string_view text) {
    Header header;
    unsigned seen = 0;
    const bool handled = CompactObject(text).Read(
        [&](std::string_view key, std::string_view value, bool is_string, int64_t number) {
            std::string* field = nullptr;
            unsigned bit = 0;
            if (key == "byteorder") {
                field = &header.byteorder;
                bit = 1;
            } else if (key == "content_type") {
                field = &header.content_type;
                bit = 2;
            } else if (key == "content_encoding") {
                field = &header.content_encoding;
                bit = 4;
            } else if (key == "content_length") {
                if (is_string || (seen & 8) != 0)
                    return false;
                seen |= 8;
                header.content_length = static_cast<int32_t>(number);
                return true;
            } else {
                return true;  // other members are read past
            }
            if (!is_string || (seen & bit) != 0)
                return false;
            seen |= bit;
            field->assign(value);
            return true;
        });
    return handled ? header : HeaderFromJson(text);
}

Message ReadMessage(std::string_view text) {
    Message message;
    unsigned seen = 0;
    const bool handled = CompactObject(text).Read(
        [&](std::string_view key, std::string_view value, bool is_string, int64_t) {
            std::string* field = nullptr;
            unsigned bit = 0;
            if (key == "action") {
                field = &message.action;
                bit = 1;
            } else if (key == "value") {
                field = &message.value;
                bit = 2;
            } else {
                return true;
            }
            if (!is_string || (seen & bit) != 0)
                return false;
            seen |= bit;
            field->assign(value);
            return true;
        });
    return handled ? message : MessageFromJson(text);
}

// A record read in place that turns out bad is left in its buffer, as if it had been copied
// there first: the decoder is then in the same state whichever way the bytes arrived.
template <typename Reader>
auto ReadOrKeep(std::string_view text, std::vector<uint8_t>& buffer, Reader read) {
    try {
        return read(text);
    } catch (...) {
        if (buffer.empty())
            buffer.assign(text.begin(), text.end());
        throw;
    }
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
                throw DecodeError("header length " + std::to_string(length) + " outside 1.." +
                                  std::to_string(FrameLimits::kMaxHeaderLength));
            }
            header_len = length;
            header_buffer.reserve(header_len);
        }

        // Step 2. The header; its length is bounded above, so it may be reserved.
        if (!header) {
            std::string_view text;
            if (header_buffer.empty() && bytes.size() - pos >= header_len) {
                // The whole header is in this chunk: read it in place.
                text = AsText(bytes.subspan(pos, header_len));
                pos += header_len;
            } else {
                const size_t take = std::min(header_len - header_buffer.size(), bytes.size() - pos);
                header_buffer.insert(header_buffer.end(), bytes.begin() + long(pos),
                                     bytes.begin() + long(pos + take));
                pos += take;
                if (header_buffer.size() < header_len) {
                    break;
                }
                text = AsText(header_buffer);
            }
            Header parsed = ReadOrKeep(text, header_buffer, ReadHeader);
            if (parsed.content_length <= 0 || size_t(parsed.content_length) > max_content_) {
                throw DecodeError("content length " + std::to_string(parsed.content_length) +
                                  " outside 1.." + std::to_string(max_content_));
            }
            header = parsed;
        }

        // Step 3. The content; grown only by what arrives, never reserved from the header.
        const size_t length = size_t(header->content_length);
        std::string_view text;
        if (content_buffer.empty() && bytes.size() - pos >= length) {
            text = AsText(bytes.subspan(pos, length));
            pos += length;
        } else {
            const size_t take = std::min(length - content_buffer.size(), bytes.size() - pos);
            content_buffer.insert(content_buffer.end(), bytes.begin() + long(pos),
                                  bytes.begin() + long(pos + take));
            pos += take;
            if (content_buffer.size() < length) {
                break;
            }
            text = AsText(content_buffer);
        }
        Message message = ReadOrKeep(text, content_buffer, ReadMessage);
        if (message.action == Actions::kMap && maps_ == MapValues::Inflate) {
            message.value = Compression::Decompress(message.value);
        }
        ClearBuffers();
        result.push_back(std::move(message));
    }
    return result;
}

void MessageDecoder::SetMaxContentLength(size_t limit) {
    max_content_ = std::min(limit, FrameLimits::kMaxContentLength);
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

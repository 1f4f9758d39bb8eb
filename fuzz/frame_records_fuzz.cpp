// The decoder reads our compact headers and messages without the JSON library; whatever the
// text, it must come to what the full reader makes of it, errors included. The first byte says
// which record the rest of the input is: even a message, odd a header.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "net/decode_error.h"
#include "net/frame_limits.h"
#include "net/message_decoder.h"

namespace {

std::vector<uint8_t> Frame(std::string_view header, std::string_view content) {
    std::vector<uint8_t> bytes{uint8_t(header.size() >> 8), uint8_t(header.size() & 0xFF)};
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), content.begin(), content.end());
    return bytes;
}

std::string HeaderText(size_t length) {
    return ToJson(Header::For(static_cast<int32_t>(length)));
}

// The decoder's answer: the one message, "error", or how many messages came instead. The
// header goes in whole or byte by byte, the content always whole.
std::string Decoded(const std::vector<uint8_t>& frame, size_t header_end, bool byte_by_byte) {
    MessageDecoder decoder(MessageDecoder::MapValues::Keep);
    std::vector<Message> out;
    const std::span<const uint8_t> bytes(frame);
    try {
        if (byte_by_byte) {
            for (size_t i = 0; i < header_end; ++i)
                for (Message& m : decoder.Decode(bytes.subspan(i, 1)))
                    out.push_back(std::move(m));
            for (Message& m : decoder.Decode(bytes.subspan(header_end)))
                out.push_back(std::move(m));
        } else {
            out = decoder.Decode(bytes);
        }
    } catch (const DecodeError&) {
        return "error";
    }
    return out.size() == 1 ? out[0].ToString() : "messages: " + std::to_string(out.size());
}

void Compare(const std::vector<uint8_t>& frame, size_t header_end, const std::string& expected,
             std::string_view text) {
    for (bool byte_by_byte : {false, true}) {
        const std::string got = Decoded(frame, header_end, byte_by_byte);
        Fuzz::Require(got == expected, "decoder gave \"" + got + "\", the full reader \"" +
                                           expected + "\" for: " + std::string(text));
    }
}

void CheckMessage(std::string_view content) {
    if (content.empty() || content.size() > FrameLimits::kMaxContentLength)
        return;
    std::string expected;
    try {
        expected = MessageFromJson(content).ToString();
    } catch (const DecodeError&) {
        expected = "error";
    }
    const std::string header = HeaderText(content.size());
    Compare(Frame(header, content), 2 + header.size(), expected, content);
}

void CheckHeader(std::string_view header) {
    if (header.empty() || header.size() > FrameLimits::kMaxHeaderLength)
        return;
    int64_t length = -1;  // stays so when the full reader refuses the header
    try {
        length = HeaderFromJson(header).content_length;
    } catch (const DecodeError&) {
    }
    std::string expected = "error";
    std::string content;
    if (length >= 1 && size_t(length) <= FrameLimits::kMaxContentLength) {
        // Content of exactly that length: an empty message padded with spaces, or a lone
        // brace the full reader refuses.
        content = length == 1 ? "{" : "{" + std::string(size_t(length) - 2, ' ') + "}";
        expected = length == 1 ? "error" : Message{}.ToString();
    }
    Compare(Frame(header, content), 2 + header.size(), expected, header);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        CheckMessage(text);
    else
        CheckHeader(text);
    return 0;
}

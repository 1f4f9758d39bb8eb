// The decoder reads our own compact records without the JSON library; every other spelling
// must still come out exactly as the full reader makes it, errors included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/decode_error.h"
#include "net/message_decoder.h"

namespace {

// Lays out one frame: the header's length in two bytes, high byte first, then the header, then the
// content. A 96-byte header gives the prefix 00 60. The prefix holds at most 65535, so a longer
// header would be cut to its low 16 bits.
std::vector<uint8_t> Frame(const std::string& header, const std::string& content) {
    std::vector<uint8_t> bytes{uint8_t(header.size() >> 8), uint8_t(header.size() & 0xff)};
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), content.begin(), content.end());
    return bytes;
}

// The length is in bytes, not characters: the é written as c3 a9 counts for two.
std::string HeaderText(size_t length) {
    return "{\"byteorder\":\"little\",\"content_type\":\"text/json\",\"content_encoding\":"
           "\"utf-8\",\"content_length\":" +
           std::to_string(length) + "}";
}

// What the full reader makes of a text: the record, or "error".
std::string Expected(const std::string& content) {
    // Only DecodeError becomes "error"; an exception of another type escapes and fails the test.
    try {
        return MessageFromJson(content).ToString();
    } catch (const DecodeError&) {
        return "error";
    }
}

// The decoder's answer for one frame, whole in one chunk or one byte at a time.
std::string Decoded(const std::vector<uint8_t>& frame, bool byte_by_byte) {
    // A fresh decoder for each call, so bytes left over from a refused frame cannot reach the next
    // case.
    MessageDecoder decoder;
    std::vector<Message> out;
    try {
        if (byte_by_byte) {
            for (uint8_t b : frame) {
                // The braces make a chunk holding the one byte b; parentheses would make b zero
                // bytes instead.
                for (Message& m : decoder.Decode(std::vector<uint8_t>{b}))
                    out.push_back(std::move(m));
            }
        } else {
            out = decoder.Decode(frame);
        }
    } catch (const DecodeError&) {
        return "error";
    }
    // A count other than one is spelled out, so a decoder still waiting for bytes gives "frames:
    // 0", which matches neither a record nor "error".
    return out.size() == 1 ? out[0].ToString() : "frames: " + std::to_string(out.size());
}

}  // namespace

TEST(FramingFastPath, MessagesReadAsTheFullReaderReadsThem) {
    const std::vector<std::string> contents = {
        R"({"action":"move","value":"1,2-3,4"})",
        R"({"value":"v","action":"a"})",
        R"({"action":"a"})",
        R"({})",
        R"({"action":"a","value":"b","extra":12})",
        R"({"action":"a","action":"b"})",
        R"({ "action" : "spaced", "value":"x" })",
        R"({"action":"esc\"aped","value":"\u00e9"})",
        "{\"action\":\"caf\xc3\xa9\",\"value\":\"\"}",
        "{\"action\":\"bad\xff\",\"value\":\"\"}",
        R"({"action":1,"value":"x"})",
        R"({"action":"a","value":null})",
        R"({"action":"a","value":{"nested":1}})",
        R"({"action":"a","value":"b"} )",
        R"({"action":"a","value":"b"}x)",
        R"({"action":"a",})",
        R"({"action":"a","n":012})",
        R"(["action","a"])",
    };
    for (const std::string& content : contents) {
        // The header counts the whole text, so the trailing space or x belongs to the record and
        // is not the start of another frame.
        const auto frame = Frame(HeaderText(content.size()), content);
        EXPECT_EQ(Decoded(frame, false), Expected(content)) << content;
        EXPECT_EQ(Decoded(frame, true), Expected(content)) << content;
    }
}

TEST(FramingFastPath, HeadersReadAsTheFullReaderReadsThem) {
    const std::string content = R"({"action":"a","value":"b"})";
    // The content is 26 bytes, so the cases below read 26, "26" in quotes, -26, 026 and 26.0.
    const std::string n = std::to_string(content.size());
    // The header text, and whether the frame decodes.
    const std::vector<std::pair<std::string, bool>> headers = {
        {HeaderText(content.size()), true},
        {"{\"content_length\":" + n + "}", true},
        {"{\"content_length\": " + n + "}", true},
        {"{\"content_length\":" + n + ",\"content_length\":" + n + "}", true},
        {"{\"content_length\":\"" + n + "\"}", false},
        {"{\"content_length\":-" + n + "}", false},
        {"{\"content_length\":0" + n + "}", false},
        {"{\"content_length\":" + n + ".0}", false},
        {"{\"content_length\":99999999999}", false},
        {"{\"byteorder\":1,\"content_length\":" + n + "}", false},
        {"{}", false},
    };
    for (const auto& [header, decodes] : headers) {
        const auto frame = Frame(header, content);
        // The wanted record is built directly, not through the full reader, so both readers going
        // wrong alike would still show here.
        const std::string want = decodes ? Message{"a", "b"}.ToString() : "error";
        EXPECT_EQ(Decoded(frame, false), want) << header;
        EXPECT_EQ(Decoded(frame, true), want) << header;
    }
}

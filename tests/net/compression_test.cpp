/*
 * Pins the text forms that messages carry: Base64, gzip wrapped in Base64, UTF-8, and the JSON of
 * moves and sync records. Writers are held to exact texts or a round trip; readers must refuse
 * malformed input, by a DecodeError or, for Utf8::IsValid, by returning false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/base64.h"
#include "net/compression.h"
#include "net/decode_error.h"
#include "net/move_json.h"
#include "net/sync_info.h"
#include "net/utf8.h"

namespace {

TEST(NetBase64, KnownVectorsBothWays) {
    // The last row states its length, 3, since a plain literal would end before the zero byte.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"}};
    for (const auto& [plain, text] : table) {
        const std::vector<uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(Base64::Encode(bytes), text);
        EXPECT_EQ(Base64::Decode(text), bytes) << text;
    }
}

TEST(NetBase64, RefusesMalformedText) {
    for (const char* text : {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v!", "Zm-v", "Zm9 "}) {
        EXPECT_THROW(Base64::Decode(text), DecodeError) << text;
    }
}

TEST(NetCompression, ReadsAStreamMadeByGzip) {
    // printf 'Brandubh ✓' | gzip -n | base64
    EXPECT_EQ(Compression::Decompress(std::string("H4sIAAAAAAAAA3MqSsxLKU3KUHg0ZzIAQl5uEwwAAAA=")),
              "Brandubh ✓");
}

TEST(NetCompression, RoundTripsAcrossManyBlocks) {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        // Scatters the numbers 0 to 10006 into about 98 KB of text; the largest product, 19999 *
        // 7919, still fits an int.
        text += std::to_string(i * 7919 % 10007) + ",";
    }
    EXPECT_EQ(Compression::Decompress(Compression::Compress(text)), text);
    EXPECT_EQ(Compression::Decompress(Compression::Compress(std::string())), "");
}

TEST(NetCompression, RefusesInvalidUtf8Text) {
    // The gzip data is intact; only the text inside is wrong, as \xC3 needs a continuation byte
    // and "(" is none.
    EXPECT_THROW(Compression::Decompress(Compression::Compress(std::string("\xC3("))), DecodeError);
}

TEST(NetUtf8, StrictDecoding) {
    // One character each of 1, 2, 3 and 4 bytes: 10 bytes, 4 code points.
    EXPECT_EQ(Utf8::CodePoints("aé✓𝄞")->size(), 4u);
    // In order: an overlong form, a surrogate, a value above U+10FFFF, a cut sequence, a lone
    // continuation byte, and a byte UTF-8 never uses.
    for (const char* bad :
         {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x9C", "\x80", "\xFF"}) {
        EXPECT_FALSE(Utf8::IsValid(bad)) << bad;
    }
}

TEST(NetMoveJson, ExactTextAndStrictReading) {
    EXPECT_EQ(ToJson(Tafl::Move(4, 1, 4, 3)), R"({"from":{"x":4,"y":1},"to":{"x":4,"y":3}})");
    EXPECT_EQ(MoveFromJson(R"({"to":{"y":3,"x":4},"from":{"x":4,"y":1}})"), Tafl::Move(4, 1, 4, 3));
    for (const char* bad : {"", "{}", R"({"from":{"x":4,"y":1}})", R"({"from":[4,1],"to":[4,3]})",
                            R"({"from":{"x":"4","y":1},"to":{"x":4,"y":3}})",
                            R"({"from":{"x":4,"y":1},"to":{"x":4,"y":99999999999}})",
                            R"({"from":{"x":{"x":[]},"y":1},"to":{"x":4,"y":3}})"}) {
        EXPECT_THROW(MoveFromJson(bad), DecodeError) << bad;
    }
}

TEST(NetSyncInfo, ExactTextAndRoundTrip) {
    // The board travels as a string within the JSON, so its own quotes come out escaped.
    const SyncInfo info{"Game", 1, 0, R"({"name":"B"})"};
    EXPECT_EQ(ToJson(info),
              R"({"state":"Game","team":1,"current_team":0,"board":"{\"name\":\"B\"}"})");
    EXPECT_EQ(SyncInfoFromJson(ToJson(info)), info);
    EXPECT_THROW(SyncInfoFromJson(R"({"state":"Game","team":"1"})"), DecodeError);
}

}  // namespace

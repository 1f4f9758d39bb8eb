/*
 * Pins the wire format and the limits of the message decoder. A frame is a two-byte header length,
 * high byte first, then a JSON header that states the content's size in bytes, then the content, a
 * JSON object with an action and a value. Frame goes through the encoder and RawFrame assembles
 * the bytes itself; both feed a MessageDecoder, which keeps unfinished input from one Decode call
 * to the next. Input that breaks the format or a limit must end in a DecodeError and never in a
 * message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/compression.h"
#include "net/decode_error.h"
#include "net/frame_limits.h"
#include "net/message.h"
#include "net/message_decoder.h"
#include "net/message_encoder.h"
#include "net/utf8.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Frame(const Message& m) {
    return MessageEncoder().Encode(m);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// A frame built by hand, so the decoder can be fed headers our encoder would never write.
Bytes RawFrame(const std::string& header, const std::string& content) {
    // The prefix holds only 16 bits, high byte first: a header of 1025 bytes gives 04 01. A header
    // of 65536 bytes or more would not be described correctly.
    Bytes out{uint8_t(header.size() >> 8), uint8_t(header.size() & 0xFF)};
    out.insert(out.end(), header.begin(), header.end());
    // The content is appended without checking it against the length in the header, so a test can
    // state one size and send another, or send no content.
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// `length` as written in the header's text, whatever it is.
std::string HeaderText(const std::string& length) {
    return "{\"byteorder\":\"little\",\"content_type\":\"text/json\",\"content_encoding\":"
           "\"utf-8\",\"content_length\":" +
           length + "}";
}

std::string HeaderText(long long length) {
    return HeaderText(std::to_string(length));
}

TEST(NetFraming, ConfirmTextsAndFrameAreExact) {
    const Message confirm{"confirm", ""};
    EXPECT_EQ(ToJson(confirm), R"({"action":"confirm","value":""})");
    EXPECT_EQ(ToJson(confirm).size(), 31u);
    const std::string header = ToJson(Header::For(31));
    EXPECT_EQ(
        header,
        R"({"byteorder":"little","content_type":"text/json","content_encoding":"utf-8","content_length":31})");
    EXPECT_EQ(header.size(), 96u);

    const Bytes frame = Frame(confirm);
    // 2 bytes of prefix, 96 of header and 31 of content make 129. The prefix reads 00 60, which is
    // 96, so the header fills bytes 2 to 97 and the content starts at 98.
    ASSERT_EQ(frame.size(), 129u);
    EXPECT_EQ(frame[0], 0x00);
    EXPECT_EQ(frame[1], 0x60);
    EXPECT_EQ(std::string(frame.begin() + 2, frame.begin() + 98), header);
    EXPECT_EQ(std::string(frame.begin() + 98, frame.end()), ToJson(confirm));
}

TEST(NetFraming, ALogSummaryIsTheActionAndTheValuesSizeOnOneLine) {
    // The size counts the value's bytes, not its letters: the six letters of the second name take
    // 8. An action that is empty, over-long or holds special characters is quoted and escaped,
    // which keeps the summary on one line, and 40 letters are cut to 32.
    const struct {
        Message message;
        std::string summary;
    } cases[] = {
        {{"connect", "0f6c2d3e-8a41-4b7e-9c55-3e2a1d9b7f60"}, "connect, 36 bytes"},
        {{"register", "Þórunn"}, "register, 8 bytes"},
        {{"waitmove", ""}, "waitmove, 0 bytes"},
        {{"", "x"}, R"("", 1 byte)"},
        {{"make\nmove", "{}"}, R"("make\nmove", 2 bytes)"},
        {{"say \"hi\"", ""}, R"("say \"hi\"", 0 bytes)"},
        {{std::string(40, 'a'), ""}, "\"" + std::string(32, 'a') + "\", 0 bytes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.message.Summary(), c.summary) << c.message.ToString();
    }
}

TEST(NetFraming, ContentLengthCountsBytesAndEscapesAreJson) {
    const Message m{"register", "Ærøskøbing \"quoted\"\n"};
    const std::string text = ToJson(m);
    EXPECT_EQ(text, "{\"action\":\"register\",\"value\":\"Ærøskøbing \\\"quoted\\\"\\n\"}");
    const Bytes frame = Frame(m);
    // Puts the prefix together again, high byte first, to find where the header ends.
    const size_t h = size_t(frame[0]) << 8 | frame[1];
    const Header header =
        HeaderFromJson(std::string(frame.begin() + 2, frame.begin() + 2 + long(h)));
    EXPECT_EQ(size_t(header.content_length), text.size());
    // Three letters of the name take two bytes each, so the byte count must exceed the character
    // count by 3. A length counted in characters would cut the content short.
    EXPECT_GT(text.size(), Utf8::CodePoints(text)->size());
}

TEST(NetFraming, ReadingTakesAnyOrderAndMissingMembers) {
    EXPECT_EQ(MessageFromJson(R"({"value":"v","extra":1,"action":"a"})"), (Message{"a", "v"}));
    EXPECT_EQ(MessageFromJson(R"({"action":"confirm"})"), (Message{"confirm", ""}));
    EXPECT_EQ(HeaderFromJson(R"({"content_length":7})").content_length, 7);
}

TEST(NetFraming, ReadingRefusesWhatIsNotTheRecord) {
    // Covers input that is empty, not an object, of the wrong type, nested where a string belongs,
    // not valid UTF-8, or cut off before the closing brace.
    for (const char* text :
         {"", "[]", "\"x\"", R"({"action":5})", R"({"action":"a","value":null})",
          R"({"action":{"deep":[[[]]]}})", "{\"action\":\"a\xff\"}", R"({"action":"a")"}) {
        EXPECT_THROW(MessageFromJson(text), DecodeError) << text;
    }
    // A length has to be a whole number, not negative, written without quotes and small enough for
    // the reader; each text breaks one of these.
    for (const char* text : {R"({"content_length":"31"})", R"({"content_length":1.5})",
                             R"({"content_length":-1})", R"({"content_length":99999999999})"}) {
        EXPECT_THROW(HeaderFromJson(text), DecodeError) << text;
    }
}

struct NumberCase {
    const char* text;
    std::optional<int64_t> length;  // what the header reader makes of it; none: refused
};

// Numbers around the limits of every integer type a reader might hold them in. The decoder's
// own fast reader and the full JSON reader must agree on each, and nothing may wrap around.
TEST(NetFraming, NumbersAroundTheLimitsReadAlikeOnBothPaths) {
    // The largest length read is 2147483647; one more is refused. The rows 2^32 + 31 and 2^64 + 31
    // would wrap to 31, the size of a real confirm message, so a reader that wraps would take them
    // for a believable length.
    const std::vector<NumberCase> table = {
        {"0", 0},
        {"7", 7},
        {"999999999", 999999999},
        {"1000000000", 1000000000},
        {"2147483647", INT32_MAX},
        {"2147483648", std::nullopt},
        {"4294967327", std::nullopt},  // 2^32 + 31
        {"9223372036854775807", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"9999999999999999999", std::nullopt},
        {"18446744073709551647", std::nullopt},  // 2^64 + 31
        {"99999999999999999999999", std::nullopt},
        {"-1", std::nullopt},
        {"01", std::nullopt},
        {"1.0", std::nullopt},
        {"1e2", std::nullopt},
    };
    for (const NumberCase& c : table) {
        const std::string header = HeaderText(std::string(c.text));
        if (c.length) {
            EXPECT_EQ(HeaderFromJson(header).content_length, *c.length) << c.text;
        } else {
            EXPECT_THROW(HeaderFromJson(header), DecodeError) << c.text;
        }
        // The header alone: the decoder waits for a content it allows, refuses anything else.
        const bool allowed =
            c.length && *c.length >= 1 && size_t(*c.length) <= FrameLimits::kMaxContentLength;
        MessageDecoder decoder;
        if (allowed) {
            EXPECT_TRUE(decoder.Decode(RawFrame(header, "")).empty()) << c.text;
        } else {
            EXPECT_THROW(decoder.Decode(RawFrame(header, "")), DecodeError) << c.text;
        }

        // In a member the message does not have, the number is read past or refused alike.
        const std::string content =
            std::string(R"({"action":"confirm","seq":)") + c.text + R"(,"value":""})";
        // Records what the full reader does with the number instead of fixing it in the table:
        // here it only matters that the decoder, given the same content, ends the same way.
        bool full_reads = true;
        try {
            EXPECT_EQ(MessageFromJson(content), (Message{"confirm", ""})) << c.text;
        } catch (const DecodeError&) {
            full_reads = false;
        }
        // The header states the content's true size, so only the number inside can make the
        // decoder refuse the frame.
        const Bytes frame = RawFrame(HeaderText(long(content.size())), content);
        if (full_reads) {
            const auto out = MessageDecoder().Decode(frame);
            ASSERT_EQ(out.size(), 1u) << c.text;
            EXPECT_EQ(out[0], (Message{"confirm", ""})) << c.text;
        } else {
            EXPECT_THROW(MessageDecoder().Decode(frame), DecodeError) << c.text;
        }
    }
}

TEST(NetFraming, TwoFramesInOneChunkComeOutInOrder) {
    MessageDecoder decoder;
    const auto out = decoder.Decode(Concat({Frame({"team", "1"}), Frame({"waitmove", ""})}));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], (Message{"team", "1"}));
    EXPECT_EQ(out[1], (Message{"waitmove", ""}));
}

// Every way of cutting a stream of three frames in two, and one byte at a time: the same
// messages come out, each exactly when its last byte arrives. The middle one holds multi-byte
// characters, so some cuts fall inside a character, and one cut falls inside every prefix.
TEST(NetFraming, EveryCutPointOfAStreamDecodesTheSame) {
    const std::vector<Message> sent = {
        {"connect", "4f1c"}, {"register", "Þór ✓ 𝄞"}, {"confirm", ""}};
    Bytes stream;
    std::vector<size_t> ends;
    for (const Message& m : sent) {
        const Bytes f = Frame(m);
        stream.insert(stream.end(), f.begin(), f.end());
        // Each entry is the position just past a frame's last byte, and both halves of the test
        // depend on that.
        ends.push_back(stream.size());
    }
    // Both ends are included, so the first or the second part may be empty, and an empty chunk
    // must do no harm.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        MessageDecoder decoder;
        auto first = decoder.Decode(std::span(stream.data(), cut));
        const auto second = decoder.Decode(std::span(stream.data() + cut, stream.size() - cut));
        size_t complete = 0;
        // Counts the frames that lie wholly before the cut. The first frame is 2 + 96 + 35 = 133
        // bytes long, so cut 132 gives none and cut 133 gives one.
        while (complete < ends.size() && ends[complete] <= cut) {
            ++complete;
        }
        ASSERT_EQ(first.size(), complete) << "cut " << cut;
        first.insert(first.end(), second.begin(), second.end());
        ASSERT_EQ(first, sent) << "cut " << cut;
    }

    MessageDecoder decoder;
    std::vector<Message> got;
    for (size_t i = 0; i < stream.size(); ++i) {
        const auto out = decoder.Decode(std::span(stream.data() + i, 1));
        // Once byte i is in, i + 1 bytes have arrived, which is what `ends` holds for a finished
        // frame.
        const bool frame_end = std::find(ends.begin(), ends.end(), i + 1) != ends.end();
        ASSERT_EQ(out.size(), frame_end ? 1u : 0u) << "byte " << i;
        got.insert(got.end(), out.begin(), out.end());
    }
    EXPECT_EQ(got, sent);
}

TEST(NetFraming, MapValueIsDecompressedAndSyncIsNot) {
    const std::string board = R"({"name":"Brandubh","width":7})";
    MessageDecoder decoder;
    // Both kinds go through the same decoder in one chunk, showing that the choice to decompress
    // depends on each message's action.
    const auto out = decoder.Decode(
        Concat({Frame({"map", Compression::Compress(board)}), Frame({"sync", board})}));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].value, board);
    EXPECT_EQ(out[1].value, board);
}

struct BadFrame {
    const char* name;
    Bytes bytes;
};

class NetFramingRefuses : public testing::TestWithParam<BadFrame> {};

TEST_P(NetFramingRefuses, WithADecodeError) {
    MessageDecoder decoder;
    // A good frame first in the same chunk: it is lost along with the bad one.
    const Bytes chunk = Concat({Frame({"confirm", ""}), GetParam().bytes});
    // Decode hands its messages back as the return value, so when it throws the caller gets none
    // of that chunk, not even the good confirm.
    EXPECT_THROW(decoder.Decode(chunk), DecodeError);
}

std::string Bomb() {
    // 16 MiB of zeros deflate to about 16 KiB; the decoder must stop at its cap, not inflate all.
    return Compression::Compress(std::string(16 * 1024 * 1024, '\0'));
}

// Each case is meant to fail for one reason only, so its other parts are kept correct.
// ContentNotUtf8 states 15 because its bytes are 11 + 2 + 2, and the truncated gzip is cut at 40
// characters, a multiple of 4, so that its Base64 still decodes. The limits are passed by one:
// 1025 header bytes, and 1 MiB + 1 of content.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetFramingRefuses,
    testing::Values(BadFrame{"HeaderOver1KiB", RawFrame(std::string(1025, ' '), "")},
                    BadFrame{"HeaderLength60KiB", Bytes{0xF0, 0x00, '{'}},
                    BadFrame{"HeaderLengthZero", Bytes{0x00, 0x00, '{'}},
                    BadFrame{"ContentOver1MiB", RawFrame(HeaderText(1024 * 1024 + 1), "{")},
                    BadFrame{"ContentLengthZero", RawFrame(HeaderText(0), "")},
                    BadFrame{"ContentLengthHuge", RawFrame(HeaderText(1LL << 40), "{")},
                    BadFrame{"HeaderNotJson", RawFrame("not json", "")},
                    BadFrame{"ContentNotJson", RawFrame(HeaderText(5), "hello")},
                    BadFrame{"ContentNotAnObject", RawFrame(HeaderText(2), "[]")},
                    BadFrame{"ContentNotUtf8", RawFrame(HeaderText(15), "{\"action\":\"\xC3(\"}")},
                    BadFrame{"MapNotBase64", Frame({"map", "not base64!"})},
                    BadFrame{"MapNotGzip", Frame({"map", "aGVsbG8gd29ybGQ="})},
                    BadFrame{"MapTruncatedGzip",
                             Frame({"map",
                                    Compression::Compress(std::string(5000, 'x')).substr(0, 40)})},
                    BadFrame{"MapGzipBomb", Frame({"map", Bomb()})}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(NetFraming, MapJustUnderTheInflateCapIsAccepted) {
    // The text inflates to exactly kMaxInflatedLength, so the cap itself is still allowed.
    const std::string big(FrameLimits::kMaxInflatedLength, 'a');
    MessageDecoder decoder;
    const auto out = decoder.Decode(Frame({"map", Compression::Compress(big)}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].value.size(), big.size());
}

// The server's decoder: map values stay as they came, bombs and broken ones alike.
TEST(NetFraming, KeptMapValuesAreNeverInflated) {
    for (const std::string& value :
         {Bomb(), std::string("not base64!"), Compression::Compress("x")}) {
        // With Keep the value is passed on as text without being looked into, so even a value that
        // is not Base64 raises no error and the confirm behind it comes through too.
        MessageDecoder decoder(MessageDecoder::MapValues::Keep);
        const auto out = decoder.Decode(Concat({Frame({"map", value}), Frame({"confirm", ""})}));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0], (Message{"map", value}));
        EXPECT_EQ(out[1], (Message{"confirm", ""}));
    }
}

TEST(NetFraming, ALoweredContentLimitHoldsFromTheNextHeader) {
    // The JSON around the value takes 31 bytes, which leaves 69 letters to reach exactly 100;
    // `over` has one more and makes 101.
    const std::string fits(100 - std::string(R"({"action":"connect","value":""})").size(), 'i');
    const Bytes at_limit = Frame({"connect", fits});
    const Bytes over = Frame({"connect", fits + "i"});
    MessageDecoder decoder;
    decoder.SetMaxContentLength(100);
    EXPECT_EQ(decoder.Decode(at_limit).size(), 1u);
    // Tried on a copy, so that the error does not touch `decoder`, which is used again below.
    EXPECT_THROW(MessageDecoder(decoder).Decode(over), DecodeError);
    decoder.SetMaxContentLength(SIZE_MAX);  // never above the frame limit
    // The same 101 bytes that were refused now pass, so the limit can be raised again as well as
    // lowered.
    EXPECT_EQ(decoder.Decode(over).size(), 1u);
    EXPECT_THROW(decoder.Decode(RawFrame(HeaderText(FrameLimits::kMaxContentLength + 1), "{")),
                 DecodeError);
}

TEST(NetFraming, GarbageNeverYieldsAMessageOrCrashes) {
    uint32_t seed = 12345;
    // A fixed seed and wrapping 32-bit arithmetic give the same garbage on each run, so a failure
    // can be repeated.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 200; ++round) {
        Bytes garbage(1 + next() % 3000);
        for (uint8_t& b : garbage) {
            // The high byte is used because the low bits of such a generator repeat after short
            // cycles.
            b = uint8_t(next() >> 24);
        }
        if (round % 2 == 0) {
            // With the first byte 0 the header length is at most 255, under the 1 KiB limit;
            // otherwise nearly all rounds would stop at the length check.
            garbage[0] = 0;  // a small header length, so the JSON parser gets garbage too
        }
        MessageDecoder decoder;
        try {
            // Two outcomes are right: an empty result, while the decoder waits for more bytes, or
            // a DecodeError. A message or another kind of exception fails the test.
            EXPECT_TRUE(decoder.Decode(garbage).empty());
        } catch (const DecodeError&) {
        }
    }
}

}  // namespace

/*
 * Holds the JSON string writer to what nlohmann's dump gives for the same text, byte for byte,
 * invalid UTF-8 included. A list of chosen strings is joined by each byte value from 0 to 255, and
 * both writers are run over the whole list. A second test checks that the appending form leaves
 * the text already in its target alone.
 */
#include "net/json_quote.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// What the frames carried before: nlohmann's own dump, invalid UTF-8 replaced.
std::string AsNlohmannWrites(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Hex(const std::string& text) {
    std::string hex;
    for (const char c : text) {
        constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        hex += kDigits[static_cast<unsigned char>(c) & 0xF];
        hex += ' ';
    }
    return hex;
}

TEST(JsonQuote, WritesEveryStringByteForByteAsTheJsonLibraryDoes) {
    // The string with a zero inside is given its length, 3 + 1 + 6 = 10, because building it from
    // the bare literal would stop after "nul".
    std::vector<std::string> cases = {
        "",
        "makemove",
        R"({"from":{"x":5,"y":3},"to":{"x":5,"y":6}})",
        "back\\slash and \"quotes\" and /slash/",
        "line\nbreak\ttab\rreturn\bbell\fform",
        std::string("nul\0inside", 10),
        "\x7f delete",
        "caf\xc3\xa9 \xe2\x99\x9a",  // UTF-8, passed through
        "bad \xff byte",             // invalid: U+FFFD
        "cut \xc3",                  // a sequence cut short at the end
        "\x1f\x01 and \xc3\xa9 together",
    };
    // A lone byte from 0x80 up is cut off by the end of the text, while between the letters it is
    // followed by an ordinary character, so 0xC3 fails in two different ways.
    for (int byte = 0; byte < 256; ++byte) {
        cases.push_back(std::string(1, char(byte)));
        cases.push_back("a" + std::string(1, char(byte)) + "z");
    }
    for (const std::string& text : cases) {
        EXPECT_EQ(Quoted(text), AsNlohmannWrites(text)) << "for " << Hex(text);
    }
}

TEST(JsonQuote, AppendsAfterWhatIsThere) {
    std::string out = "{\"a\":";
    AppendQuoted(out, "x\"y");
    EXPECT_EQ(out, "{\"a\":\"x\\\"y\"");
}

}  // namespace

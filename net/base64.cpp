/*
 * Converts bytes to base64 text and back, passing three bytes at a time through a 24-bit number as
 * four groups of six bits. Encoding looks characters up in the alphabet, decoding in a reverse
 * table built from it at compile time. Encode pads a short last group, and Decode accepts padding
 * only there.
 */
#include "net/base64.h"

#include <array>

#include "net/decode_error.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeReverse() {
    std::array<int8_t, 256> reverse{};
    // -1 marks what is outside the alphabet. "=" is among it, so padding in an earlier group is
    // refused as an invalid character.
    reverse.fill(-1);
    for (int i = 0; i < 64; ++i) {
        reverse[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
    return reverse;
}

constexpr std::array<int8_t, 256> kReverse = MakeReverse();

}  // namespace

std::string Base64::Encode(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits: the single byte 0x4D gives the values 19 and 16, hence
        // "TQ==".
        const uint32_t n = uint32_t(bytes[i]) << 16 | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<uint8_t> Base64::Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        throw DecodeError("base64 text length is not a multiple of 4");
    }
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        // Catches a last group such as "QQ=Q", where "=" is followed by a character.
        if (pad == 1 && text[i + 2] == '=') {
            throw DecodeError("base64 padding in the middle");
        }
        uint32_t n = 0;
        for (int k = 0; k < 4 - pad; ++k) {
            const int8_t v = kReverse[static_cast<uint8_t>(text[i + size_t(k)])];
            if (v < 0) {
                throw DecodeError("invalid base64 character");
            }
            n |= uint32_t(v) << (18 - 6 * k);
        }
        // The cast keeps the low eight bits; two pads leave one byte and one pad leaves two.
        out.push_back(uint8_t(n >> 16));
        if (pad < 2) {
            out.push_back(uint8_t(n >> 8));
        }
        if (pad < 1) {
            out.push_back(uint8_t(n));
        }
    }
    return out;
}

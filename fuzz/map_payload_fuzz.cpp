// A "map" value as a peer sends it: base64 of a gzip stream of the board text. The first byte
// says what the rest is: even the base64 text itself, odd the gzip bytes (encoded here, so the
// fuzzer reaches the inflater without first having to find valid base64).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "boards/board_format_error.h"
#include "boards/serialize.h"
#include "fuzz/fuzz_support.h"
#include "net/base64.h"
#include "net/compression.h"
#include "net/decode_error.h"
#include "net/frame_limits.h"
#include "net/utf8.h"

namespace {

void PlayIfBoard(const std::string& text, uint64_t seed) {
    Tafl::BoardPtr board;
    try {
        board = Serialize::JsonToBoard(text);
    } catch (const BoardFormatError&) {
        return;
    } catch (const nlohmann::json::exception&) {
        return;
    }
    Fuzz::PlayAFewMoves(board, seed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    std::string payload;
    if (data[0] % 2 == 0) {
        payload.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    } else {
        const std::vector<uint8_t> gzip(data + 1, data + size);
        payload = Base64::Encode(gzip);
        Fuzz::Require(Base64::Decode(payload) == gzip, "base64 does not round-trip");
    }
    std::string text;
    try {
        text = Compression::Decompress(payload);
    } catch (const DecodeError&) {
        return 0;
    }
    Fuzz::Require(text.size() <= FrameLimits::kMaxInflatedLength, "inflated past the limit");
    Fuzz::Require(Utf8::IsValid(text), "inflated text is not UTF-8");
    Fuzz::Require(Compression::Decompress(Compression::Compress(text)) == text,
                  "map text does not round-trip");
    PlayIfBoard(text, Fuzz::Hash({data, size}));
    return 0;
}

// The binary board reader: any bytes are a board or a BoardFormatError / unknown code; a board
// read is written back to the same bytes, its text form reads to the same board, and it can be
// played.
#include <stdexcept>
#include <vector>

#include "boards/board_format_error.h"
#include "boards/serialize.h"
#include "fuzz/fuzz_support.h"

namespace {

// The bytes as the writer spells them: a piece code with the team bit but no kind is no piece.
std::vector<uint8_t> Canonical(std::vector<uint8_t> bytes) {
    for (size_t at = 3; at < bytes.size(); at += 3) {
        if (bytes[at] == 128)
            bytes[at] = 0;
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Tafl::BoardPtr board;
    try {
        board = Serialize::BytesToBoard(bytes);
    } catch (const BoardFormatError&) {
        return 0;
    } catch (const std::invalid_argument&) {
        return 0;
    }
    const std::vector<uint8_t> written = Serialize::BoardToBytes(*board);
    Fuzz::Require(written == Canonical(bytes), "binary board changes when written back");
    const Tafl::BoardPtr from_text = Serialize::JsonToBoard(Serialize::BoardToJson(*board));
    Fuzz::Require(Serialize::BoardToBytes(*from_text) == written,
                  "binary board changes through its text form");
    Fuzz::PlayAFewMoves(board, Fuzz::Hash({data, size}));
    return 0;
}

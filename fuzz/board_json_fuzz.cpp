// The board text reader: any text is a board or a BoardFormatError / JSON error; a board read
// is written back to a text that reads to the same board, and can be played.
#include <nlohmann/json.hpp>

#include "boards/board_format_error.h"
#include "boards/serialize.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Tafl::BoardPtr board;
    try {
        board = Serialize::JsonToBoard(text);
    } catch (const BoardFormatError&) {
        return 0;
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    const std::string written = Serialize::BoardToJson(*board);
    const std::string again = Serialize::BoardToJson(*Serialize::JsonToBoard(written));
    Fuzz::Require(again == written, "board text changes when read back: " + written);
    Fuzz::PlayAFewMoves(board, Fuzz::Hash({data, size}));
    return 0;
}

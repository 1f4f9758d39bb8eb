#include <memory>

#include "boards/board_format_error.h"
#include "boards/serialize.h"

using namespace Tafl;

namespace Serialize {

std::vector<uint8_t> BoardToBytes(const Board& board) {
    std::vector<uint8_t> bytes;
    bytes.reserve(2 + 3 * board.tiles.size());
    bytes.push_back(static_cast<uint8_t>(board.width & 0xFF));
    bytes.push_back(static_cast<uint8_t>(board.height & 0xFF));
    for (int y = 0; y < board.height; ++y) {
        for (int x = 0; x < board.width; ++x) {
            const TilePtr& tile = board.tiles.at(static_cast<size_t>(x + y * board.width));
            bytes.push_back(ToCode(tile));
            bytes.push_back(ToCode(tile ? tile->piece : nullptr));
            bytes.push_back(ToCode(tile ? tile->obj : nullptr));
        }
    }
    return bytes;
}

BoardPtr BytesToBoard(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 2) {
        throw BoardFormatError({"file of " + std::to_string(bytes.size()) +
                                " bytes is too short for a board header (2 bytes)"});
    }
    auto board = std::make_shared<Board>();
    board->width = bytes[0];
    board->height = bytes[1];
    if (board->width < 1 || board->height < 1) {
        throw BoardFormatError({"header says " + std::to_string(board->width) + " x " +
                                std::to_string(board->height) +
                                "; width and height must be at least 1"});
    }
    const size_t expected = 2 + 3 * size_t(board->width) * size_t(board->height);
    if (bytes.size() != expected) {
        throw BoardFormatError(
            {std::string(bytes.size() < expected ? "file ends before the last square"
                                                 : "file is longer than its header says") +
             ": a " + std::to_string(board->width) + " x " + std::to_string(board->height) +
             " board takes " + std::to_string(expected) + " bytes, found " +
             std::to_string(bytes.size())});
    }
    board->tiles.resize(size_t(board->width) * size_t(board->height));
    size_t at = 2;
    for (int y = 0; y < board->height; ++y) {
        for (int x = 0; x < board->width; ++x) {
            TilePtr tile = ToTile(bytes[at]);
            if (tile == nullptr) {
                throw BoardFormatError({"square " + Point(x, y).ToString() +
                                        " has tile code 0; every square needs a tile"});
            }
            tile->x = x;
            tile->y = y;
            tile->piece = ToPiece(bytes[at + 1]);
            tile->obj = ToObject(bytes[at + 2]);
            board->tiles[size_t(x + y * board->width)] = std::move(tile);
            at += 3;
        }
    }
    return Clean(board);
}

}  // namespace Serialize

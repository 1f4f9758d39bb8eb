/*
 * Turns a board into a compact byte string and back: one byte each for width and height, then
 * three code bytes per square (tile, piece, object), row by row from y = 0. Writing first checks
 * that sides and teams fit and throws one BoardFormatError listing the problems, before any byte
 * is produced. Reading checks the header, then the exact length, then each square's tile, and
 * throws at the first failure. Both directions must keep the same square order, since coordinates
 * are not stored.
 */
#include <memory>
#include <string>
#include <vector>

#include "boards/board_format_error.h"
#include "boards/serialize.h"

using namespace Tafl;

namespace {

constexpr int kMaxSide = 255;  // one byte each
constexpr size_t kMaxProblems = 10;

std::string SideProblem(const char* side, int value) {
    return std::string(side) + " " + std::to_string(value) +
           " does not fit the binary form (1 to " + std::to_string(kMaxSide) + ")";
}

// What would not read back as written: a side beyond its byte, a team beyond bit 7.
std::vector<std::string> BinaryProblems(const Board& board) {
    std::vector<std::string> problems;
    if (board.width < 1 || board.width > kMaxSide)
        problems.push_back(SideProblem("width", board.width));
    if (board.height < 1 || board.height > kMaxSide)
        problems.push_back(SideProblem("height", board.height));
    size_t teams = 0;
    for (const TilePtr& tile : board.tiles) {
        // Squares without a tile or piece have no team to check.
        if (!tile || !tile->piece || tile->piece->team == 0 || tile->piece->team == 1)
            continue;
        // Counting goes on past the cap so the last line can give the remainder: 13 bad squares
        // yield ten lines and "... and 3 more squares".
        if (++teams <= kMaxProblems) {
            problems.push_back("square " + Point(tile->x, tile->y).ToString() + ": team " +
                               std::to_string(tile->piece->team) +
                               " does not fit the binary form (0 or 1)");
        }
    }
    if (teams > kMaxProblems)
        problems.push_back("... and " + std::to_string(teams - kMaxProblems) + " more squares");
    return problems;
}

}  // namespace

namespace Serialize {

std::vector<uint8_t> BoardToBytes(const Board& board) {
    if (std::vector<std::string> problems = BinaryProblems(board); !problems.empty())
        throw BoardFormatError(std::move(problems));
    std::vector<uint8_t> bytes;
    // Exact when there is one tile per square: an 11 x 11 board takes 2 + 3 * 121 = 365 bytes.
    bytes.reserve(2 + 3 * board.tiles.size());
    bytes.push_back(static_cast<uint8_t>(board.width));
    bytes.push_back(static_cast<uint8_t>(board.height));
    for (int y = 0; y < board.height; ++y) {
        for (int x = 0; x < board.width; ++x) {
            // at() throws std::out_of_range if the board holds fewer tiles than width * height.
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
    // The sides come from unsigned bytes, so only 0 can fail here.
    if (board->width < 1 || board->height < 1) {
        throw BoardFormatError({"header says " + std::to_string(board->width) + " x " +
                                std::to_string(board->height) +
                                "; width and height must be at least 1"});
    }
    // An exact match is required, which keeps the unchecked reads at bytes[at] to bytes[at + 2]
    // below within the buffer.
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
            // The position comes from the loop, as the bytes carry none.
            tile->x = x;
            tile->y = y;
            tile->piece = ToPiece(bytes[at + 1]);
            tile->obj = ToObject(bytes[at + 2]);
            // With width 11, square (3, 2) goes to index 25 and is read from offset 2 + 3 * 25 =
            // 77.
            board->tiles[size_t(x + y * board->width)] = std::move(tile);
            at += 3;
        }
    }
    return Clean(board);
}

}  // namespace Serialize

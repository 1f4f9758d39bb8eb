/*
 * Decides whether a board is sound enough to play on and describes what is wrong. BoardProblems
 * collects the messages, and RequireSoundBoard throws them together as one BoardFormatError. Size
 * and tile count are settled first, because the per-tile checks derive each position from them.
 */
#include "boards/board_validation.h"

#include <cstdint>
#include <unordered_set>

#include "boards/board_format_error.h"

using namespace Tafl;

namespace {

constexpr size_t kMaxProblems = 10;

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "; ") + line;
    }
    return text;
}

}  // namespace

// The base is initialised first, so Join reads the list before the move empties it.
BoardFormatError::BoardFormatError(std::vector<std::string> problems)
    : std::runtime_error(Join(problems)), problems_(std::move(problems)) {}

std::vector<std::string> BoardProblems(const Board& board) {
    std::vector<std::string> problems;
    // Returns at once: the loop below divides by the width.
    if (board.width < 1 || board.height < 1) {
        problems.push_back("width and height must be at least 1, found " +
                           std::to_string(board.width) + " x " + std::to_string(board.height));
        return problems;
    }
    // Widened before multiplying, since 65536 x 65536 = 4294967296 does not fit in 32 bits.
    const int64_t expected = int64_t{board.width} * board.height;
    if (static_cast<int64_t>(board.tiles.size()) != expected) {
        problems.push_back("a " + std::to_string(board.width) + " x " +
                           std::to_string(board.height) + " board needs " +
                           std::to_string(expected) + " tiles, found " +
                           std::to_string(board.tiles.size()));
        return problems;
    }
    size_t bad = 0;
    // Holds addresses, not contents: two equal pieces are fine, one piece object on two squares is
    // not.
    std::unordered_set<const void*> seen;
    // Counts every problem but keeps the first ten; 13 give ten lines and "... and 3 more
    // problems".
    auto report = [&](std::string line) {
        if (++bad <= kMaxProblems)
            problems.push_back(std::move(line));
    };
    for (size_t i = 0; i < board.tiles.size(); ++i) {
        const TilePtr& tile = board.tiles[i];
        // Tiles lie row by row: with width 11, index 25 is x = 3, y = 2.
        const int x = static_cast<int>(i % board.width);
        const int y = static_cast<int>(i / board.width);
        const std::string where = "tile " + std::to_string(i);
        if (tile == nullptr) {
            report(where + " is missing");
            continue;
        }
        if (tile->x != x || tile->y != y) {
            report(where + " says (" + std::to_string(tile->x) + ", " + std::to_string(tile->y) +
                   ") but its index puts it at " + Point(x, y).ToString());
        }
        if (tile->piece != nullptr && !seen.insert(tile->piece.get()).second) {
            report(where + " shares its piece with another square");
        }
    }
    if (bad > kMaxProblems) {
        problems.push_back("... and " + std::to_string(bad - kMaxProblems) + " more problems");
    }
    return problems;
}

void RequireSoundBoard(const Board& board) {
    std::vector<std::string> problems = BoardProblems(board);
    if (!problems.empty()) {
        throw BoardFormatError(std::move(problems));
    }
}

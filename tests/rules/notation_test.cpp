/*
 * Checks the text form of squares and moves in both directions. A square is a column letter and a
 * row number counted from 1, and a move is two squares joined by a dash, followed by an x and a
 * square for each capture. Good text must survive writing and reading back, while bad text must be
 * refused with a message that names the part at fault. The board size is given when text is read,
 * since the same square can be on one board and off another.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "rules/notation.h"

using namespace Tafl;
using namespace Notation;

namespace {

struct SquareCase {
    int width;
    int height;
    const char* name;
    Point point;
};

// Where the text was refused, or "" if it was read.
std::string Refusal(const std::string& text, int width, int height, bool move = false) {
    try {
        // The casts to void give both arms of the conditional one type, which it needs because the
        // two parsers return different types. Another exception type, such as std::out_of_range
        // from a number conversion, is not caught below and would fail the test.
        move ? (void)ParseMove(text, width, height) : (void)ParseSquare(text, width, height);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(RulesNotation, CornersOfEachBoardSizeBothWays) {
    // The letter gives x from a = 0 and the number gives y + 1, so c27 is (2, 26). The 9 x 30 and
    // 26 x 2 boards would expose a swap of width and height.
    const SquareCase cases[] = {
        {7, 7, "a1", {0, 0}},     {7, 7, "g1", {6, 0}},      {7, 7, "a7", {0, 6}},
        {7, 7, "g7", {6, 6}},     {11, 11, "a1", {0, 0}},    {11, 11, "k1", {10, 0}},
        {11, 11, "a11", {0, 10}}, {11, 11, "k11", {10, 10}}, {19, 19, "a1", {0, 0}},
        {19, 19, "s1", {18, 0}},  {19, 19, "a19", {0, 18}},  {19, 19, "s19", {18, 18}},
        {11, 11, "f6", {5, 5}},   {9, 30, "c27", {2, 26}},   {26, 2, "z2", {25, 1}},
    };
    for (const SquareCase& c : cases) {
        EXPECT_EQ(SquareName(c.point), c.name);
        EXPECT_EQ(ParseSquare(c.name, c.width, c.height), c.point) << c.name;
    }
    EXPECT_EQ(ParseSquare("K11", 11, 11), Point(10, 10)) << "any case";
}

TEST(RulesNotation, BadSquaresAreRefusedWithTheReason) {
    // Shape is judged apart from range: a01 is no square although row 1 exists, while a0 is well
    // formed but off the board. On 11 x 11, l and 12 are the first column and row outside, and the
    // long run of nines must end as a refusal, not as an overflow.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "\"\" is not a square"},
        {"a", "\"a\" is not a square"},
        {"1a", "\"1a\" is not a square"},
        {"aa1", "\"aa1\" is not a square"},
        {"a1 ", "\"a1 \" is not a square"},
        {"a01", "\"a01\" is not a square"},
        {"a-1", "\"a-1\" is not a square"},
        {"a0", "\"a0\" is off the board: squares run from a1 to k11"},
        {"z1", "\"z1\" is off the board"},
        {"l1", "\"l1\" is off the board"},
        {"a12", "\"a12\" is off the board"},
        {"a99999999999999999999", "is off the board"},
    };
    // A text that was read gives an empty refusal, in which no reason is found, so wrongly
    // accepted input fails too.
    for (const auto& c : cases)
        EXPECT_NE(Refusal(c.text, 11, 11).find(c.reason), std::string::npos)
            << c.text << ": " << Refusal(c.text, 11, 11);
    // Letters a to z cover x from 0 to 25, so 26 has no name.
    EXPECT_THROW(SquareName(Point(26, 0)), std::invalid_argument);
    EXPECT_THROW(SquareName(Point(0, -1)), std::invalid_argument);
}

TEST(RulesNotation, MovesWithCapturesRoundTrip) {
    const struct {
        Move move;
        std::vector<Point> captures;
        const char* text;
    } cases[] = {
        {Move(3, 0, 3, 3), {}, "d1-d4"},
        {Move(3, 0, 3, 3), {{3, 4}, {4, 3}}, "d1-d4xd5xe4"},
        {Move(0, 10, 9, 10), {{9, 9}}, "a11-j11xj10"},
        {Move(18, 18, 18, 9), {{17, 9}, {18, 8}, {18, 10}}, "s19-s10xr10xs9xs11"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MoveNotation(c.move, c.captures), c.text);
        EXPECT_EQ(ParseMove(c.text, 19, 19), c.move) << c.text;
        // Starts with a stale entry to show that ParseMove replaces the list, even when the move
        // has no captures.
        std::vector<Point> captures{{1, 1}};
        ParseMove(c.text, 19, 19, &captures);
        EXPECT_EQ(captures, c.captures) << c.text;
    }
    EXPECT_EQ(ParseMove("D1-d4XD5", 11, 11), Move(3, 0, 3, 3)) << "any case";
    EXPECT_EQ(ParseMove("3,0-3,3", 11, 11), Move(3, 0, 3, 3)) << "the numeric form";
    std::vector<Point> captures;
    // After x4 the first x is the separator and the second is the column, so the capture is x5, or
    // (23, 4).
    EXPECT_EQ(ParseMove("x1-x4xx5", 26, 26, &captures), Move(23, 0, 23, 3))
        << "column x beside captures";
    EXPECT_EQ(captures, std::vector<Point>{Point(23, 4)});
}

TEST(RulesNotation, BadMovesAreRefusedWithTheReason) {
    // A malformed move is quoted whole, while a well-formed square outside the board is quoted
    // alone, as d12 is from d1-d12.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "\"\" is not a move"},
        {"d1", "\"d1\" is not a move"},
        {"d1-", "\"d1-\" is not a move"},
        {"d1d4", "\"d1d4\" is not a move"},
        {"d1-d4x", "\"d1-d4x\" is not a move"},
        {"d1-d4xd5x", "\"d1-d4xd5x\" is not a move"},
        {"d1-d4-d5", "\"d1-d4-d5\" is not a move"},
        {"d1-d4 ", "\"d1-d4 \" is not a move"},
        {"d1-d12", "\"d12\" is off the board"},
        {"d1-d4xz5", "\"z5\" is off the board"},
        {"3,0-3", "\"3,0-3\" is not a move"},
    };
    for (const auto& c : cases)
        EXPECT_NE(Refusal(c.text, 11, 11, true).find(c.reason), std::string::npos)
            << c.text << ": " << Refusal(c.text, 11, 11, true);
}

/*
 * Converts between board coordinates and the letter and number notation of players. ParseMove
 * splits the text into squares by form alone, then has ParseSquare place each one on the board, so
 * a badly written move and a square off the board give different messages. Text with a comma is
 * handed to the numeric parser instead. SquareName is the way back, and MoveNotation joins its
 * names.
 */
#include "rules/notation.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include "rules/move_text.h"

namespace {

constexpr int kLetters = 26;

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

bool IsLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Length of the square at the start of `s` (a letter, then digits), or 0.
size_t SquareLength(std::string_view s) {
    if (s.size() < 2 || !IsLetter(s[0]) || !IsDigit(s[1]))
        return 0;
    size_t n = 2;
    while (n < s.size() && IsDigit(s[n]))
        ++n;
    return n;
}

std::invalid_argument NotASquare(const std::string& text) {
    return std::invalid_argument(Quoted(text) +
                                 " is not a square; write a column letter and a row number "
                                 "(e.g. d4)");
}

std::invalid_argument NotAMove(const std::string& text) {
    return std::invalid_argument(Quoted(text) +
                                 " is not a move; write it as d1-d4 (captures after it: "
                                 "d1-d4xd5) or as X,Y-X,Y");
}

}  // namespace

namespace Notation {

std::string SquareName(Tafl::Point p) {
    if (p.x < 0 || p.x >= kLetters || p.y < 0)
        throw std::invalid_argument(p.ToString() + " has no name: columns run a to z, rows from 1");
    // Rows are counted from 1 in text and from 0 in the model, so (3, 3) becomes "d4".
    return std::string(1, static_cast<char>('a' + p.x)) + std::to_string(p.y + 1);
}

Tafl::Point ParseSquare(const std::string& text, int width, int height) {
    // The square must fill the whole text. A row with a leading zero, such as "a01", is refused
    // here, while "a0" passes on to the row test and is reported as off the board.
    if (text.empty() || SquareLength(text) != text.size() || (text[1] == '0' && text.size() > 2))
        throw NotASquare(text);
    const int x = std::tolower(static_cast<unsigned char>(text[0])) - 'a';
    int row = 0;
    const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), row);
    // A row too large for an int sets `ec`, so it too is reported as off the board.
    if (ec != std::errc() || x >= width || row < 1 || row > height) {
        // Names the top right square for the message, "k11" on an 11 x 11 board. The column is
        // capped at z because SquareName throws beyond it.
        const Tafl::Point last(std::min(width, kLetters) - 1, height - 1);
        throw std::invalid_argument(Quoted(text) + " is off the board: squares run from a1 to " +
                                    SquareName(last));
    }
    return Tafl::Point(x, row - 1);
}

std::string MoveNotation(const Tafl::Move& move, const std::vector<Tafl::Point>& captures) {
    std::string s = SquareName(move.from) + "-" + SquareName(move.to);
    for (const Tafl::Point& c : captures)
        s += "x" + SquareName(c);
    return s;
}

Tafl::Move ParseMove(const std::string& text, int width, int height,
                     std::vector<Tafl::Point>* captures) {
    if (text.find(',') != std::string::npos) {
        // The numeric form has no captures, so results of an earlier call are cleared. It is not
        // measured against `width` and `height`.
        if (captures)
            captures->clear();
        return ::ParseMove(text);
    }
    const std::string_view s(text);
    const size_t from_end = SquareLength(s);
    if (from_end == 0 || from_end >= s.size() || s[from_end] != '-')
        throw NotAMove(text);
    // Square by square, so a column x (boards of 24 columns or more) is no capture mark.
    std::vector<std::string> squares{text.substr(0, from_end)};
    size_t at = from_end + 1;
    // Each round takes one square and then either ends or needs an x: "d1-d4xd5" yields d4, then
    // d5. A trailing x fails, since no square follows it. The first round always adds the
    // destination, so two squares exist below.
    for (;;) {
        const size_t n = SquareLength(s.substr(at));
        if (n == 0)
            throw NotAMove(text);
        squares.push_back(text.substr(at, n));
        at += n;
        if (at == s.size())
            break;
        if (std::tolower(static_cast<unsigned char>(s[at])) != 'x')
            throw NotAMove(text);
        ++at;
    }
    std::vector<Tafl::Point> points;
    for (const std::string& square : squares)
        points.push_back(ParseSquare(square, width, height));
    // Written once every square has parsed, so a failure in this form leaves the caller's list as
    // it was.
    if (captures)
        captures->assign(points.begin() + 2, points.end());
    return Tafl::Move(points[0], points[1]);
}

}  // namespace Notation

/*
 * Reads and writes squares and moves as plain numbers. The helpers report failure by returning
 * false, and the public parsers turn that into an exception quoting the whole text.
 */
#include "rules/move_text.h"

#include <charconv>
#include <stdexcept>

namespace {

bool ParseInt(std::string_view s, int32_t& out) {
    // from_chars takes no leading space or plus sign, and the end test refuses leftovers, so "4 "
    // and "4a" both fail.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

bool ParsePointText(std::string_view s, Tafl::Point& out) {
    const size_t comma = s.find(',');
    return comma != std::string_view::npos && ParseInt(s.substr(0, comma), out.x) &&
           ParseInt(s.substr(comma + 1), out.y);
}

}  // namespace

Tafl::Point ParsePoint(const std::string& text) {
    Tafl::Point p;
    if (!ParsePointText(text, p)) {
        throw std::invalid_argument("\"" + text + "\" is not a square; write it as X,Y");
    }
    return p;
}

Tafl::Move ParseMove(const std::string& text) {
    // The search for the separating dash starts at the first comma, so a minus sign before the
    // first number is not taken for it: in "-1,2-3,4" it finds the dash after the 2.
    const size_t dash = text.find('-', text.find(',') == std::string::npos ? 0 : text.find(','));
    Tafl::Move m;
    if (dash == std::string::npos ||
        !ParsePointText(std::string_view(text).substr(0, dash), m.from) ||
        !ParsePointText(std::string_view(text).substr(dash + 1), m.to)) {
        throw std::invalid_argument("\"" + text +
                                    "\" is not a move; write it as X,Y-X,Y (e.g. 4,1-4,3)");
    }
    return m;
}

std::string MoveText(const Tafl::Move& m) {
    return std::to_string(m.from.x) + "," + std::to_string(m.from.y) + "-" +
           std::to_string(m.to.x) + "," + std::to_string(m.to.y);
}

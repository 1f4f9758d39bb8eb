/*
 * Turns the text of a level into a Level. ParseLevel lowers the case, splits at the first colon
 * and then either sets a difficulty for the standard opponent or fills in a single search limit,
 * leaving the others at their defaults. Text that fits no form throws.
 */
#include "ai/strong/level.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace Strong {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A whole number from 1 to `max`.
long long Count(const std::string& text, const std::string& value, long long max) {
    long long n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The whole value must be consumed, so "12x" fails, as do an empty value, a leading space or
    // plus sign and a number too large for long long.
    if (ec != std::errc() || end != value.data() + value.size() || n < 1 || n > max)
        throw std::invalid_argument("level \"" + text + "\": expected a whole number from 1 to " +
                                    std::to_string(max) + " after the colon");
    return n;
}

}  // namespace

Level ParseLevel(const std::string& text) {
    const std::string lower = Lower(text);
    // "depth:8" splits into "depth" and "8". Without a colon the kind is the whole text; a second
    // colon stays in the value and is refused there.
    const size_t colon = lower.find(':');
    const std::string kind = lower.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : lower.substr(colon + 1);
    Level level;
    level.name = lower;
    if (kind == "standard") {
        level.standard = true;
        if (colon != std::string::npos) {
            size_t used = 0;
            // When std::stof throws, d stays -1 and the range test below refuses it. That test is
            // written as a negation so that "nan", which std::stof accepts, fails too.
            float d = -1;
            try {
                d = std::stof(value, &used);
            } catch (const std::exception&) {
            }
            if (used != value.size() || !(d >= 0.0f && d <= 1.0f))
                throw std::invalid_argument("level \"" + text +
                                            "\": the difficulty is a number from 0 to 1");
            level.difficulty = d;
        }
        return level;
    }
    if (colon == std::string::npos && kind == "strong") {
        level.limits.movetime_ms = kStrongMoveMs;
    } else if (colon == std::string::npos && kind == "master") {
        level.limits.movetime_ms = kMasterMoveMs;
    } else if (colon != std::string::npos && kind == "depth") {
        // The same ceiling as in the search's deepening loop, so an accepted depth is not cut
        // short there.
        level.limits.depth = int(Count(text, value, kMaxPly - 2));
    } else if (colon != std::string::npos && kind == "nodes") {
        level.limits.nodes = uint64_t(Count(text, value, 1'000'000'000'000LL));
    } else if (colon != std::string::npos && kind == "movetime") {
        level.limits.movetime_ms = int(Count(text, value, 3'600'000));
    } else {
        throw std::invalid_argument("unknown level \"" + text +
                                    "\": use standard[:DIFFICULTY], strong, master, depth:N, "
                                    "nodes:N or movetime:MS");
    }
    return level;
}

}  // namespace Strong

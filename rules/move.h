#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "rules/point.h"

namespace Tafl {

// A move of one piece from `from` to `to`. The default move (all zero) stands for "no move".
struct Move {
    Point from;
    Point to;

    constexpr Move() = default;
    constexpr Move(int32_t from_x, int32_t from_y, int32_t to_x, int32_t to_y)
        : from(from_x, from_y), to(to_x, to_y) {}
    constexpr Move(Point from_, Point to_) : from(from_), to(to_) {}

    constexpr bool operator==(const Move& other) const {
        return from.Equals(other.from) && to.Equals(other.to);
    }
    constexpr bool operator!=(const Move& other) const { return !(*this == other); }
    constexpr bool Equals(const Move& other) const { return *this == other; }
    // Only the origin enters the hash, so moves of one piece share a bucket.
    constexpr int32_t GetHashCode() const { return (from.x << 2) ^ from.y; }
    // "{ from (1, 2), to (1, 5) }"
    std::string ToString() const;
    constexpr Move Inverse() const { return Move(to, from); }
};

}  // namespace Tafl

template <>
struct std::hash<Tafl::Move> {
    size_t operator()(const Tafl::Move& m) const noexcept {
        return static_cast<size_t>(m.GetHashCode());
    }
};

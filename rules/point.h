#pragma once

#include <cstdint>
#include <string>

namespace Tafl {

// A square's coordinates: x the column from the left, y the row from the bottom.
struct Point {
    int32_t x = 0;
    int32_t y = 0;

    constexpr Point() = default;
    constexpr Point(int32_t x_, int32_t y_) : x(x_), y(y_) {}

    constexpr bool Equals(const Point& other) const { return x == other.x && y == other.y; }
    constexpr bool operator==(const Point& other) const { return Equals(other); }
    // "(3, 4)"
    std::string ToString() const;
};

}  // namespace Tafl

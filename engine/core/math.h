/*
 * Small value types for positions, sizes and areas, passed by copy and usable in constant
 * expressions apart from Length. Equality is member by member and exact, with no tolerance for
 * rounding.
 */
#pragma once

#include <cmath>

namespace engine {

// World coordinates: one unit per board square, +y up. Screen coordinates: pixels, origin at the
// top left, +y down.
struct Vec2 {
    float x = 0;
    float y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Nothing checks for zero here, so the caller must rule it out where an infinite or NaN result
    // would matter.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 can be given wherever a Vec3 is expected; z becomes 0.
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
};

struct Vec2i {
    int x = 0;
    int y = 0;
    constexpr bool operator==(const Vec2i&) const = default;
};

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    constexpr bool Contains(Vec2 p) const {
        // The left and top edges belong to the rectangle, the far edges do not: with x = 0 and w =
        // 10, 0 is inside and 10 is outside. Neighbours sharing an edge never both claim a point,
        // and a zero width or height contains nothing.
        return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct RectI {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    constexpr bool operator==(const RectI&) const = default;
};

}  // namespace engine

#include "engine/platform/sdl/solid_triangle.h"

#include <algorithm>
#include <cstdint>

namespace engine {

namespace {

// SDL's fixed point: one bit below the pixel.
constexpr int kBits = 1;

int Cross(const SDL_Point& a, const SDL_Point& b, int cx, int cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

bool IsTopLeft(const SDL_Point& a, const SDL_Point& b, bool clockwise) {
    if (clockwise) {
        return (a.y == b.y && a.x < b.x) || b.y < a.y;
    }
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// One edge along a row: the pixel x of the row is inside while value + x * step >= 0.
struct Edge {
    int64_t value;
    int64_t step;
    // Cuts [lo, hi) to the pixels inside this edge.
    void Cut(int64_t& lo, int64_t& hi) const {
        if (step == 0) {
            if (value < 0) {
                hi = lo;
            }
        } else if (step > 0) {
            if (value < 0) {
                lo = std::max(lo, (-value + step - 1) / step);
            }
        } else if (value < 0) {
            hi = lo;
        } else {
            hi = std::min(hi, value / -step + 1);
        }
    }
};

}  // namespace

void ForEachSolidTriangleRow(const SDL_Point vertices[3], const SDL_Rect& clip,
                             const std::function<void(int y, int x, int n)>& row) {
    SDL_Point d[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = {vertices[i].x << kBits, vertices[i].y << kBits};
    }
    int area = Cross(d[0], d[1], d[2].x, d[2].y);
    if (area == 0) {
        return;
    }
    // The bounding rect in pixels, cut to the clip (which lies inside the surface).
    const int min_x = std::min({d[0].x, d[1].x, d[2].x});
    const int max_x = std::max({d[0].x, d[1].x, d[2].x});
    const int min_y = std::min({d[0].y, d[1].y, d[2].y});
    const int max_y = std::max({d[0].y, d[1].y, d[2].y});
    const SDL_Rect bounds{min_x >> kBits, min_y >> kBits, (max_x - min_x) >> kBits,
                          (max_y - min_y) >> kBits};
    SDL_Rect rect;
    if (!SDL_IntersectRect(&bounds, &clip, &rect)) {
        return;
    }
    const bool clockwise = area > 0;
    const int sign = clockwise ? 1 : -1;
    // Steps of the three edge functions along x and y, and their values at the first pixel's
    // centre.
    const int px = (rect.x << kBits) + (1 << kBits) / 2;
    const int py = (rect.y << kBits) + (1 << kBits) / 2;
    const int step_x[3] = {sign * ((d[1].y - d[2].y) << kBits), sign * ((d[2].y - d[0].y) << kBits),
                           sign * ((d[0].y - d[1].y) << kBits)};
    const int step_y[3] = {sign * ((d[2].x - d[1].x) << kBits), sign * ((d[0].x - d[2].x) << kBits),
                           sign * ((d[1].x - d[0].x) << kBits)};
    int64_t start[3] = {sign * Cross(d[1], d[2], px, py), sign * Cross(d[2], d[0], px, py),
                        sign * Cross(d[0], d[1], px, py)};
    const int bias[3] = {IsTopLeft(d[1], d[2], clockwise) ? 0 : -1,
                         IsTopLeft(d[2], d[0], clockwise) ? 0 : -1,
                         IsTopLeft(d[0], d[1], clockwise) ? 0 : -1};
    for (int y = 0; y < rect.h; ++y) {
        int64_t lo = 0;
        int64_t hi = rect.w;
        for (int e = 0; e < 3; ++e) {
            const Edge edge{start[e] + static_cast<int64_t>(y) * step_y[e] + bias[e], step_x[e]};
            edge.Cut(lo, hi);
        }
        if (lo < hi) {
            row(rect.y + y, rect.x + static_cast<int>(lo), static_cast<int>(hi - lo));
        }
    }
}

}  // namespace engine

#pragma once

#include <SDL.h>

#include <functional>

namespace engine {

// The pixels SDL 2's software renderer fills for a one-coloured triangle (SDL_SW_FillTriangle):
// vertices in whole pixels, sampled at pixel centres on a half-pixel grid, edges shared by two
// triangles filled once (the top-left rule). Calls `row(y, x, n)` for each row's run of them
// inside `clip`, top row first; nothing for a flat triangle. Vertices must lie within
// kSolidTriangleReach pixels of the origin, where SDL's integer arithmetic cannot overflow.
void ForEachSolidTriangleRow(const SDL_Point vertices[3], const SDL_Rect& clip,
                             const std::function<void(int y, int x, int n)>& row);

inline constexpr int kSolidTriangleReach = 1 << 12;

}  // namespace engine

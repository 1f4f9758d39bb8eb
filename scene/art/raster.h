#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gfx/color.h"

namespace engine {
class Texture;
}

// A small software painter for the art the game draws at start-up: a float RGBA canvas that
// shapes are composited onto ("over", straight alpha), with anti-aliased edges from signed
// distances. Coordinates are pixels with (0, 0) at the bottom-left corner, pixel centres at
// +0.5, matching engine::Texture.
namespace art {

using engine::Color;

class Canvas {
  public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    Color Get(int x, int y) const { return pixels_[Index(x, y)]; }
    void Set(int x, int y, Color c) { pixels_[Index(x, y)] = c; }
    // `c` over the pixel, its alpha scaled by `cover` (0..1).
    void Blend(int x, int y, Color c, float cover);
    // Calls fn(px, py) for every pixel centre and blends what it returns over the pixel.
    template <class Fn>
    void Paint(Fn fn) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const Color c = fn(x + 0.5f, y + 0.5f);
                if (c.a > 0)
                    Blend(x, y, c, 1);
            }
        }
    }
    // Multiplies every pixel's alpha by mask(px, py).
    template <class Fn>
    void Mask(Fn mask) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                pixels_[Index(x, y)].a *= mask(x + 0.5f, y + 0.5f);
            }
        }
    }

    std::shared_ptr<engine::Texture> ToTexture() const;

  private:
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }
    int width_;
    int height_;
    std::vector<Color> pixels_;
};

// Coverage of a pixel by a shape whose signed distance (pixels, negative inside) is d.
inline float Cover(float d, float softness = 1.0f) {
    const float t = 0.5f - d / softness;
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Color Mix(Color a, Color b, float t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
inline Color Scale(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
inline Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}
inline float Smooth(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
constexpr Color Rgb(uint32_t hex, float a = 1) {
    return {((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f, a};
}

// Signed distances, negative inside.
inline float CircleSd(float px, float py, float cx, float cy, float r) {
    return std::hypot(px - cx, py - cy) - r;
}
// A box centred on (cx, cy) with half sizes hx, hy and corner radius r.
float RoundBoxSd(float px, float py, float cx, float cy, float hx, float hy, float r);
float SegmentSd(float px, float py, float ax, float ay, float bx, float by, float r);
// A closed polygon given as x0, y0, x1, y1, ...
float PolygonSd(float px, float py, const std::vector<float>& xy);

// Value noise in [0, 1], smooth between integer lattice points; `seed` picks the pattern.
float Noise(float x, float y, uint32_t seed);
// Noise that repeats every `period` units in x and y, for tiles that join without seams.
float TiledNoise(float x, float y, int period, uint32_t seed);
// Sums of octaves of TiledNoise, in [0, 1].
float TiledFbm(float x, float y, int period, uint32_t seed, int octaves);
// A hash of integers in [0, 1).
float Hash01(int x, int y, uint32_t seed);

}  // namespace art

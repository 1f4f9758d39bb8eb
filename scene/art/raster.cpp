/*
 * Holds the pixel work behind the painted art: compositing onto a canvas, copying it to a texture,
 * distances to shapes, and repeatable noise. A painter usually asks a distance function how far a
 * pixel is from a shape, turns that into alpha, and lets Blend merge the colour. The noise is
 * built in layers, from an integer hash through smoothed lattice values to summed octaves. Nothing
 * here keeps state besides the canvas's own pixels, so equal arguments give equal pictures.
 */
#include "scene/art/raster.h"

#include <algorithm>

#include "engine/gfx/texture.h"

namespace art {

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), Color::Clear()) {}

void Canvas::Blend(int x, int y, Color c, float cover) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    Color& d = pixels_[Index(x, y)];
    const float sa = Clamp01(c.a * cover);
    const float oa = sa + d.a * (1 - sa);
    // Both layers are fully transparent, and the divisions by oa below would be 0 / 0.
    if (oa <= 0) {
        d = Color::Clear();
        return;
    }
    // Colours are stored unmultiplied, so each is weighted by its alpha and divided by the
    // result's. Half-covering a clear pixel gives alpha 0.5 and the full colour of c, with no dark
    // fringe.
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
}

std::shared_ptr<engine::Texture> Canvas::ToTexture() const {
    auto texture = std::make_shared<engine::Texture>(width_, height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Color c = pixels_[Index(x, y)];
            texture->SetPixel(x, y, {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a)});
        }
    }
    texture->Apply();
    return texture;
}

float RoundBoxSd(float px, float py, float cx, float cy, float hx, float hy, float r) {
    // Folds the point into one quadrant and measures from a box shrunk by r, which the final - r
    // grows back with round corners.
    const float qx = std::abs(px - cx) - hx + r;
    const float qy = std::abs(py - cy) - hy + r;
    const float ox = std::max(qx, 0.0f);
    const float oy = std::max(qy, 0.0f);
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float SegmentSd(float px, float py, float ax, float ay, float bx, float by, float r) {
    const float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
    const float len2 = bax * bax + bay * bay;
    // The nearest point is kept between the two ends. A segment of no length acts as a dot of
    // radius r.
    const float h = len2 > 0 ? Clamp01((pax * bax + pay * bay) / len2) : 0;
    return std::hypot(pax - bax * h, pay - bay * h) - r;
}

float PolygonSd(float px, float py, const std::vector<float>& xy) {
    const size_t n = xy.size() / 2;
    float best = 1e30f;
    bool inside = false;
    // j trails i by one and starts at the last vertex, which closes the outline. With no vertices
    // the loop is skipped and the distance stays at 1e30.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        best = std::min(best, SegmentSd(px, py, xi, yi, xj, yj, 0));
        // Each edge crossed to the right of the point flips inside. Comparing both ends with >
        // counts a shared vertex once, and skips level edges, whose yj - yi would be zero.
        if (((yi > py) != (yj > py)) && (px < (xj - xi) * (py - yi) / (yj - yi) + xi)) {
            inside = !inside;
        }
    }
    return inside ? -best : best;
}

float Hash01(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates and large products still
    // hash the same everywhere.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so the quotient stays below 1.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
}

namespace {
float Lattice(float x, float y, int period, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = x - fx, ty = y - fy;
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    auto at = [&](int gx, int gy) {
        if (period > 0) {
            // The remainder of a negative number is negative in C++, so the period is added back:
            // with period 6, -1 becomes 5.
            gx = ((gx % period) + period) % period;
            gy = ((gy % period) + period) % period;
        }
        return Hash01(gx, gy, seed);
    };
    const float a = Mix(at(ix, iy), at(ix + 1, iy), sx);
    const float b = Mix(at(ix, iy + 1), at(ix + 1, iy + 1), sx);
    return Mix(a, b, sy);
}
}  // namespace

float Noise(float x, float y, uint32_t seed) {
    return Lattice(x, y, 0, seed);
}

float TiledNoise(float x, float y, int period, uint32_t seed) {
    return Lattice(x, y, period, seed);
}

float TiledFbm(float x, float y, int period, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * TiledNoise(x, y, period, seed + static_cast<uint32_t>(i) * 101u);
        norm += amp;
        x *= 2;
        y *= 2;
        // Doubling the period along with the coordinates makes every octave repeat over the same
        // span as the first.
        period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}

}  // namespace art

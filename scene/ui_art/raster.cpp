#include "scene/ui_art/raster.h"

#include <algorithm>
#include <cmath>

namespace UiArt {

Raster::Raster(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), engine::Color::Clear()) {}

void Raster::FillRoundedRect(engine::Rect r, float radius, engine::Color c) {
    FillShape([&](float x, float y) { return RoundedRectDistance(r, radius, x, y); }, c, r);
}

void Raster::FillRoundedRectGradient(engine::Rect r, float radius, engine::Color top,
                                     engine::Color bottom) {
    const int y0 = std::max(0, static_cast<int>(r.y) - 1);
    const int y1 = std::min(height_, static_cast<int>(std::ceil(r.y + r.h)) + 1);
    const int x0 = std::max(0, static_cast<int>(r.x) - 1);
    const int x1 = std::min(width_, static_cast<int>(std::ceil(r.x + r.w)) + 1);
    for (int y = y0; y < y1; ++y) {
        const float t = std::clamp((static_cast<float>(y) + 0.5f - r.y) / r.h, 0.0f, 1.0f);
        const engine::Color c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                              top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
        for (int x = x0; x < x1; ++x) {
            const float d = RoundedRectDistance(r, radius, static_cast<float>(x) + 0.5f,
                                                static_cast<float>(y) + 0.5f);
            Blend(x, y, c, std::clamp(0.5f - d, 0.0f, 1.0f));
        }
    }
}

void Raster::FillCircle(engine::Vec2 centre, float radius, engine::Color c) {
    FillShape([&](float x, float y) { return std::hypot(x - centre.x, y - centre.y) - radius; }, c,
              {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius});
}

namespace {

float SegmentDistance(engine::Vec2 p, engine::Vec2 a, engine::Vec2 b) {
    const float vx = b.x - a.x;
    const float vy = b.y - a.y;
    const float len2 = vx * vx + vy * vy;
    float t = len2 > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + vx * t), p.y - (a.y + vy * t));
}

}  // namespace

void Raster::FillPolygon(const std::vector<engine::Vec2>& points, engine::Color c) {
    if (points.size() < 3) {
        return;
    }
    float minx = points[0].x, maxx = points[0].x, miny = points[0].y, maxy = points[0].y;
    for (const engine::Vec2& p : points) {
        minx = std::min(minx, p.x);
        maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y);
        maxy = std::max(maxy, p.y);
    }
    FillShape(
        [&](float x, float y) {
            // Even-odd inside test, distance to the nearest edge.
            bool inside = false;
            float best = 1e9f;
            for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                const engine::Vec2 a = points[i];
                const engine::Vec2 b = points[j];
                if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
                    inside = !inside;
                }
                best = std::min(best, SegmentDistance({x, y}, a, b));
            }
            return inside ? -best : best;
        },
        c, {minx, miny, maxx - minx, maxy - miny});
}

void Raster::StrokeLine(engine::Vec2 a, engine::Vec2 b, float thickness, engine::Color c) {
    const float h = thickness * 0.5f;
    FillShape(
        [&](float x, float y) {
            return SegmentDistance({x, y}, a, b) - h;
        },
        c,
        {std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::abs(b.x - a.x) + thickness,
         std::abs(b.y - a.y) + thickness});
}

void Raster::StrokeRoundedRect(engine::Rect r, float radius, float thickness, engine::Color c) {
    FillShape(
        [&](float x, float y) {
            const float d = RoundedRectDistance(r, radius, x, y);
            return std::max(d, -d - thickness);
        },
        c, r);
}

namespace {

// Texture::SetPixel's rounding (std::lround of the clamped value times 255) without the libm
// call: the fraction of a value in [0, 255] is exact, so comparing it with one half rounds
// half away from zero just as lround does. NaN becomes 0, as lround's result cast does.
uint8_t ToByte(float v) {
    const float scaled = (v >= 0.0f ? std::min(v, 1.0f) : 0.0f) * 255.0f;
    const int whole = static_cast<int>(scaled);
    return static_cast<uint8_t>(whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

}  // namespace

std::shared_ptr<engine::Texture> Raster::ToTexture() const {
    auto texture = std::make_shared<engine::Texture>(width_, height_);
    uint8_t* out = texture->MutableData();
    for (int y = 0; y < height_; ++y) {
        // Texture rows run from the bottom up.
        uint8_t* row = out + static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(width_) * 4;
        const engine::Color* in = &pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_)];
        for (int x = 0; x < width_; ++x) {
            row[4 * x + 0] = ToByte(in[x].r);
            row[4 * x + 1] = ToByte(in[x].g);
            row[4 * x + 2] = ToByte(in[x].b);
            row[4 * x + 3] = ToByte(in[x].a);
        }
    }
    texture->Apply();
    return texture;
}

}  // namespace UiArt

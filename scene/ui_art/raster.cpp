#include "scene/ui_art/raster.h"

#include <algorithm>
#include <cmath>

namespace UiArt {

Raster::Raster(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), engine::Color::Clear()) {}

void Raster::Blend(int x, int y, engine::Color c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) {
        return;
    }
    engine::Color& d = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) +
                               static_cast<size_t>(x)];
    const float a = c.a * std::min(coverage, 1.0f);
    const float out_a = a + d.a * (1 - a);
    if (out_a <= 0) {
        return;
    }
    d.r = (c.r * a + d.r * d.a * (1 - a)) / out_a;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / out_a;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / out_a;
    d.a = out_a;
}

void Raster::FillShape(const std::function<float(float, float)>& distance, engine::Color c,
                       engine::Rect bounds) {
    const int x0 = std::max(0, static_cast<int>(std::floor(bounds.x)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(bounds.y)) - 1);
    const int x1 = std::min(width_, static_cast<int>(std::ceil(bounds.x + bounds.w)) + 1);
    const int y1 = std::min(height_, static_cast<int>(std::ceil(bounds.y + bounds.h)) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float d = distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            Blend(x, y, c, std::clamp(0.5f - d, 0.0f, 1.0f));
        }
    }
}

float RoundedRectDistance(engine::Rect r, float radius, float x, float y) {
    const float cx = r.x + r.w * 0.5f;
    const float cy = r.y + r.h * 0.5f;
    const float hx = r.w * 0.5f - radius;
    const float hy = r.h * 0.5f - radius;
    const float qx = std::abs(x - cx) - hx;
    const float qy = std::abs(y - cy) - hy;
    const float ox = std::max(qx, 0.0f);
    const float oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

void Raster::FillRoundedRect(engine::Rect r, float radius, engine::Color c) {
    FillShape([&](float x, float y) { return RoundedRectDistance(r, radius, x, y); }, c, r);
}

void Raster::FillRoundedRectGradient(engine::Rect r, float radius, engine::Color top,
                                     engine::Color bottom) {
    const int y0 = std::max(0, static_cast<int>(r.y) - 1);
    const int y1 = std::min(height_, static_cast<int>(std::ceil(r.y + r.h)) + 1);
    for (int y = y0; y < y1; ++y) {
        const float t = std::clamp((static_cast<float>(y) + 0.5f - r.y) / r.h, 0.0f, 1.0f);
        const engine::Color c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                              top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
        for (int x = std::max(0, static_cast<int>(r.x) - 1);
             x < std::min(width_, static_cast<int>(std::ceil(r.x + r.w)) + 1); ++x) {
            const float d = RoundedRectDistance(r, radius, static_cast<float>(x) + 0.5f,
                                                static_cast<float>(y) + 0.5f);
            Blend(x, y, c, std::clamp(0.5f - d, 0.0f, 1.0f));
        }
    }
}

void Raster::FillCircle(engine::Vec2 centre, float radius, engine::Color c) {
    FillShape(
        [&](float x, float y) { return std::hypot(x - centre.x, y - centre.y) - radius; }, c,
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
    FillShape([&](float x, float y) { return SegmentDistance({x, y}, a, b) - h; }, c,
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

std::shared_ptr<engine::Texture> Raster::ToTexture() const {
    auto texture = std::make_shared<engine::Texture>(width_, height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            texture->SetPixel(x, height_ - 1 - y,
                              pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) +
                                      static_cast<size_t>(x)]);
        }
    }
    texture->Apply();
    return texture;
}

}  // namespace UiArt

#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/color.h"
#include "engine/gfx/texture.h"

namespace UiArt {

// A small anti-aliased painter for the screens' generated art. Coordinates are in pixels with
// the origin at the TOP left (as the art is designed); shapes are blended over what is there.
class Raster {
  public:
    Raster(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Covers every pixel whose centre the shape's signed distance (negative inside) puts
    // inside, with a one-pixel soft edge. A template, so the distance inlines into the loop:
    // the art is drawn at start-up and this is most of its time.
    template <typename Distance>
    void FillShape(const Distance& distance, engine::Color c, engine::Rect bounds);
    void FillRoundedRect(engine::Rect r, float radius, engine::Color c);
    // A vertical gradient from `top` to `bottom` inside a rounded rect.
    void FillRoundedRectGradient(engine::Rect r, float radius, engine::Color top,
                                 engine::Color bottom);
    void FillCircle(engine::Vec2 centre, float radius, engine::Color c);
    void FillPolygon(const std::vector<engine::Vec2>& points, engine::Color c);
    void StrokeLine(engine::Vec2 a, engine::Vec2 b, float thickness, engine::Color c);
    // A rounded frame `thickness` wide just inside `r`.
    void StrokeRoundedRect(engine::Rect r, float radius, float thickness, engine::Color c);

    // The picture as a texture (rows flipped to the texture's bottom-up order).
    std::shared_ptr<engine::Texture> ToTexture() const;

  private:
    // The pixels a shape within `bounds` may touch, one pixel of soft edge around it.
    struct PixelSpan {
        int x0, y0, x1, y1;
    };
    PixelSpan Span(engine::Rect bounds) const;
    template <typename Shape, typename RowColour>
    void FillRoundedRows(engine::Rect r, float radius, float deep, engine::Rect bounds, Shape shape,
                         RowColour colour);
    // Blends one colour at one coverage over pixels x0..x1-1 of row y.
    void BlendRun(int y, int x0, int x1, engine::Color c, float cover);

    void Blend(int x, int y, engine::Color c, float coverage) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) {
            return;
        }
        engine::Color& d =
            pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
        const float a = c.a * std::min(coverage, 1.0f);
        if (a == 1.0f) {
            // Opaque: what the blend below gives exactly, without the divisions.
            d = {c.r, c.g, c.b, 1.0f};
            return;
        }
        const float out_a = a + d.a * (1 - a);
        if (out_a <= 0) {
            return;
        }
        d.r = (c.r * a + d.r * d.a * (1 - a)) / out_a;
        d.g = (c.g * a + d.g * d.a * (1 - a)) / out_a;
        d.b = (c.b * a + d.b * d.a * (1 - a)) / out_a;
        d.a = out_a;
    }

    int width_;
    int height_;
    std::vector<engine::Color> pixels_;
};

// Signed distance from (x, y) to a rounded rect (negative inside).
inline float RoundedRectDistance(engine::Rect r, float radius, float x, float y) {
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

inline Raster::PixelSpan Raster::Span(engine::Rect bounds) const {
    return {std::max(0, static_cast<int>(std::floor(bounds.x)) - 1),
            std::max(0, static_cast<int>(std::floor(bounds.y)) - 1),
            std::min(width_, static_cast<int>(std::ceil(bounds.x + bounds.w)) + 1),
            std::min(height_, static_cast<int>(std::ceil(bounds.y + bounds.h)) + 1)};
}

template <typename Distance>
void Raster::FillShape(const Distance& distance, engine::Color c, engine::Rect bounds) {
    const PixelSpan span = Span(bounds);
    for (int y = span.y0; y < span.y1; ++y) {
        for (int x = span.x0; x < span.x1; ++x) {
            const float d = distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            Blend(x, y, c, std::clamp(0.5f - d, 0.0f, 1.0f));
        }
    }
}

}  // namespace UiArt

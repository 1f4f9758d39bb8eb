#pragma once

#include <functional>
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
    // inside, with a one-pixel soft edge.
    void FillShape(const std::function<float(float x, float y)>& distance, engine::Color c,
                   engine::Rect bounds);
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
    void Blend(int x, int y, engine::Color c, float coverage);

    int width_;
    int height_;
    std::vector<engine::Color> pixels_;
};

// Signed distance from (x, y) to a rounded rect (negative inside).
float RoundedRectDistance(engine::Rect r, float radius, float x, float y);

}  // namespace UiArt

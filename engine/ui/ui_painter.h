#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/color.h"
#include "engine/gfx/draw_list.h"

namespace engine {

struct Sprite;
class Texture;

// Turns rects in canvas units into overlay draw items in screen pixels. Rects may turn about
// a pivot point (canvas units), counter-clockwise as seen on screen.
class UiPainter {
  public:
    UiPainter(std::vector<DrawItem>& out, float scale) : out_(out), scale_(scale) {}

    float Scale() const { return scale_; }
    void Fill(Rect r, Color c, float degrees = 0, Vec2 pivot = {});
    void DrawSprite(Rect r, const Sprite& sprite, Color c, float degrees = 0, Vec2 pivot = {});
    // A whole texture whose pixels map 1:1 to screen pixels, with its top-left at `top_left`.
    void DrawTexturePixels(Vec2 top_left, const std::shared_ptr<Texture>& texture, Color c);

  private:
    void Quad(Rect r, std::shared_ptr<Texture> texture, RectI src, Color c, float degrees,
              Vec2 pivot);

    std::vector<DrawItem>& out_;
    float scale_;
};

}  // namespace engine

#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/gfx/color.h"
#include "engine/gfx/font.h"

namespace engine {

class Texture;
class UiPainter;

enum class TextAlign {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight
};

// Text drawn into a rect: rendered once per change of text, size or wrap width (white, tinted
// when drawn, so colour changes cost nothing), placed by its alignment.
class TextBlock {
  public:
    std::string font_path;  // empty: the default font
    // Drawn at a smaller size, never a larger one, when the text would not fit the rect.
    bool shrink_to_fit = false;

    void Draw(UiPainter& painter, Rect rect, const std::string& text, float font_size, Color c,
              TextAlign align, bool wrap) const;

  private:
    std::shared_ptr<Font> Render(const std::string& text, int pixel_size, int wrap_px,
                                 Font::Lines lines) const;
    float FitShare(const Font& font, const std::string& text, Vec2i fit, bool wrap) const;

    mutable std::shared_ptr<Texture> texture_;
    mutable std::string text_;
    mutable int pixel_size_ = 0;
    mutable int wrap_px_ = 0;
    mutable Vec2i fit_px_;
};

}  // namespace engine

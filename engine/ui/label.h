#pragma once

#include <string>

#include "engine/core/animated_targets.h"
#include "engine/gfx/color.h"
#include "engine/ui/control.h"
#include "engine/ui/text_block.h"

namespace engine {

// Text in the control's rect: size in canvas units, colour, alignment, wrapped at the rect's
// width unless `wrap` is off. Labels do not block presses unless made raycast targets.
class Label : public Control, public ColorTarget {
  public:
    Label() { raycast_target = false; }

    std::string text;
    float font_size = 40;
    Color color = Color::Black();
    TextAlign align = TextAlign::Center;
    bool wrap = true;
    // Smaller than font_size when the text would not fit the rect otherwise.
    bool shrink_to_fit = false;
    std::string font_path;  // empty: the default font

    void Draw(UiPainter& painter) const override;
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

  private:
    mutable TextBlock block_;
};

}  // namespace engine

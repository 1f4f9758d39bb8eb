/*
 * Hands the label's fields to a TextBlock kept between draws, which can then reuse its rendered
 * text.
 */
#include "engine/ui/label.h"

namespace engine {

void Label::Draw(UiPainter& painter) const {
    block_.font_path = font_path;
    block_.shrink_to_fit = shrink_to_fit;
    block_.Draw(painter, CanvasRect(), text, font_size, color, align, wrap);
}

}  // namespace engine

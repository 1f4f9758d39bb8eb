/*
 * Renders text to a texture in real pixels and keeps it until the text or a measured size changes.
 * Draw converts canvas units with the painter's scale, compares the results with the stored ones
 * and calls Render when they differ. With shrink_to_fit it then alternates FitShare and Render at
 * smaller sizes. The texture is finally placed in the rect by alignment.
 */
#include "engine/ui/text_block.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/font.h"
#include "engine/gfx/texture.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/ui_painter.h"

namespace engine {

namespace {

// The widest word of `text` at this font, in pixels: wrapping breaks no shorter.
int WidestWord(const Font& font, const std::string& text) {
    int widest = 0;
    size_t start = 0;
    while (start < text.size()) {
        // After the last separator find_first_of returns npos, which the min turns into the end of
        // the text. Adjacent separators give an empty word, skipped below.
        const size_t end = std::min(text.find_first_of(" \n", start), text.size());
        if (end > start) {
            widest = std::max(widest, font.Measure(text.substr(start, end - start)).x);
        }
        start = end + 1;
    }
    return widest;
}

}  // namespace

std::shared_ptr<Font> TextBlock::Render(const std::string& text, int pixel_size, int wrap_px,
                                        Font::Lines lines) const {
    // Dropped first, so a font that fails to load leaves nothing to draw instead of the previous
    // text.
    texture_.reset();
    std::shared_ptr<Font> font = FontCache::Shared().Get(font_path, pixel_size);
    if (font) {
        texture_ = wrap_px > 0 ? font->RenderWrapped(text, Color::White(), wrap_px, lines)
                               : font->Render(text, Color::White());
    }
    return font;
}

// How much smaller than now the text must be to fit `fit`: 1 or more when it fits.
float TextBlock::FitShare(const Font& font, const std::string& text, Vec2i fit, bool wrap) const {
    float share = 1;
    // Needs a non-null texture_, which the loop in Draw checks. A zero-sized texture counts as
    // fitting, avoiding a division by zero.
    if (texture_->Width() > 0 && texture_->Height() > 0) {
        // The tighter side wins: a 200x60 texture in a 100x50 space gives min(0.5, 0.83) = 0.5. A
        // 250 pixel word would lower that to 0.4.
        share = std::min(static_cast<float>(fit.x) / static_cast<float>(texture_->Width()),
                         static_cast<float>(fit.y) / static_cast<float>(texture_->Height()));
    }
    // A word wider than the wrap width would be broken inside itself.
    const int widest = wrap ? WidestWord(font, text) : 0;
    if (widest > 0) {
        share = std::min(share, static_cast<float>(fit.x) / static_cast<float>(widest));
    }
    return share;
}

void TextBlock::Draw(UiPainter& painter, Rect rect, const std::string& text, float font_size,
                     Color c, TextAlign align, bool wrap) const {
    if (text.empty() || c.a <= 0) {
        return;
    }
    const float scale = painter.Scale();
    const int pixel_size = std::max(1, static_cast<int>(std::lround(font_size * scale)));
    // At least 1, because Render takes 0 as no wrapping.
    const int wrap_px = wrap ? std::max(1, static_cast<int>(rect.w * scale)) : 0;
    // Left at zero without shrinking, so a change of the rect's height alone causes no new render.
    const Vec2i fit_px =
        shrink_to_fit ? Vec2i{static_cast<int>(rect.w * scale), static_cast<int>(rect.h * scale)}
                      : Vec2i{};
    if (text != text_ || pixel_size != pixel_size_ || wrap_px != wrap_px_ || fit_px != fit_px_) {
        text_ = text;
        // This is the size asked for, not the shrunk one; storing the latter would make the
        // comparison fail and render again on the next draw.
        pixel_size_ = pixel_size;
        wrap_px_ = wrap_px;
        fit_px_ = fit_px;
        // The lines of a wrapped text line up as the block does.
        const int column = static_cast<int>(align) % 3;
        const Font::Lines lines = column == 0   ? Font::Lines::Left
                                  : column == 1 ? Font::Lines::Centre
                                                : Font::Lines::Right;
        std::shared_ptr<Font> font = Render(text, pixel_size, wrap_px, lines);
        // A few steps down: wrapping makes the size needed no simple ratio of the size tried.
        int size = pixel_size;
        // Stops after six steps or at size 6, so very long text may still overflow. Sizes tried
        // along the way stay in the shared font cache.
        for (int step = 0; shrink_to_fit && font && texture_ && step < 6 && size > 6; ++step) {
            const float share = FitShare(*font, text, fit_px, wrap);
            if (share >= 1) {
                break;
            }
            // Size 60 with share 0.5 goes to 30. The size - 1 bound makes a step shrink by at
            // least a pixel even when the share is just under 1.
            size =
                std::max(6, std::min(size - 1, static_cast<int>(static_cast<float>(size) * share)));
            font = Render(text, size, wrap_px, lines);
        }
    }
    if (!texture_) {
        return;
    }
    // Relies on TextAlign listing its values row by row, three to a row: Right is 5, so column 2,
    // row 1.
    const int column = static_cast<int>(align) % 3;
    const int row = static_cast<int>(align) / 3;
    const float w = static_cast<float>(texture_->Width());
    const float h = static_cast<float>(texture_->Height());
    const Rect px{rect.x * scale, rect.y * scale, rect.w * scale, rect.h * scale};
    // Column 0, 1 or 2 takes none, half or all of the spare width: 100 wide with 40 of text gives
    // 0, 30 or 60. Text wider than the rect has negative spare width and, centred, spills out on
    // both sides.
    const float x = px.x + (px.w - w) * 0.5f * static_cast<float>(column);
    const float y = px.y + (px.h - h) * 0.5f * static_cast<float>(row);
    painter.DrawTexturePixels({x, y}, texture_, c);
}

}  // namespace engine

/*
 * Edits a UTF-8 string at its end while the canvas holds the focus on this field. Typed text
 * arrives in OnText, and Backspace and Enter in OnKey. Edits pass through SetText, which applies
 * the length limit and notifies when the result differs. The focus is read from the canvas rather
 * than stored here.
 */
#include "engine/ui/text_field.h"

#include "engine/core/keys.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_painter.h"

namespace engine {

namespace {

bool IsContinuation(unsigned char byte) {
    // UTF-8 bytes after the first of a character have the form 10xxxxxx.
    return (byte & 0xC0) == 0x80;
}

size_t CountCharacters(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char byte : utf8) {
        // Counts lead bytes, so a two-byte letter such as é adds 1.
        n += IsContinuation(byte) ? 0 : 1;
    }
    return n;
}

void PopCharacter(std::string& utf8) {
    // Trailing bytes go first, then the lead byte below, so no broken sequence is left: "aé" loses
    // two bytes and becomes "a".
    while (!utf8.empty() && IsContinuation(static_cast<unsigned char>(utf8.back()))) {
        utf8.pop_back();
    }
    if (!utf8.empty()) {
        utf8.pop_back();
    }
}

// A key that types a character (the keypad's too) or edits the text. The field has no caret
// to move, but arrows, Home and End are still its own while it has the focus.
bool IsEditingKey(int32_t key) {
    const bool character = key >= keys::kSpace && key < keys::kNotCharacter;
    const bool keypad = key >= keys::kKeypadDivide && key <= keys::kKeypadPeriod;
    const bool moves = key == keys::kLeft || key == keys::kRight || key == keys::kUp ||
                       key == keys::kDown || key == keys::kHome || key == keys::kEnd;
    return character || keypad || moves || key == keys::kBackspace || key == keys::kReturn;
}

}  // namespace

std::string TextField::Limit(const std::string& text) const {
    std::string out = text;
    // Cuts whole characters from the end. With max_length 3, typing d after "abc" gives "abc"
    // again, so SetText sees no change and does not notify.
    while (max_length > 0 && CountCharacters(out) > static_cast<size_t>(max_length)) {
        PopCharacter(out);
    }
    return out;
}

void TextField::SetText(const std::string& text) {
    const std::string limited = Limit(text);
    if (limited == text_) {
        return;
    }
    text_ = limited;
    on_value_changed.Invoke(text_);
}

void TextField::SetTextWithoutNotify(const std::string& text) {
    text_ = Limit(text);
}

bool TextField::IsFocused() const {
    const Canvas* canvas = GetCanvas();
    return canvas != nullptr && canvas->Focused() == this;
}

bool TextField::OnText(const std::string& text) {
    if (!interactable) {
        return false;
    }
    SetText(text_ + text);
    return true;
}

bool TextField::OnKey(int32_t key) {
    // Character keys are taken here without changing the text, which comes through OnText.
    if (!interactable || !IsEditingKey(key)) {
        return false;
    }
    if (key == keys::kBackspace && !text_.empty()) {
        // Edited in a copy because SetText compares with text_; a change made in place would look
        // like none.
        std::string shorter = text_;
        PopCharacter(shorter);
        SetText(shorter);
    } else if (key == keys::kReturn || key == keys::kKeypadEnter) {
        if (Canvas* canvas = GetCanvas()) {
            // Focus is released before the submit handlers run, so a handler can focus another
            // control without it being undone here.
            canvas->Focus(nullptr);
        }
        on_submit.Invoke(text_);
    }
    return true;
}

void TextField::Draw(UiPainter& painter) const {
    const Rect r = CanvasRect();
    painter.Fill(r, background * StateTint());
    // A quarter of the height is left free at each side; the caret is drawn in the right margin,
    // clear of the text's rect.
    const Rect text_rect{r.x + r.h * 0.25f, r.y, r.w - r.h * 0.5f, r.h};
    const bool empty = text_.empty();
    block_.Draw(painter, text_rect, empty ? placeholder : text_, font_size,
                empty ? placeholder_color : text_color, TextAlign::Left, false);
    if (IsFocused()) {
        // A caret bar at the right end of the field shows where typing goes.
        painter.Fill({r.x + r.w - r.h * 0.2f, r.y + r.h * 0.2f, r.h * 0.05f, r.h * 0.6f},
                     text_color);
    }
}

}  // namespace engine

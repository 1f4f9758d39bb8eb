/*
 * Keeps a list of options and one selected index, and shows the list as a popup of the canvas. A
 * click on the closed control goes through Selectable to OnClick and Open; the next press and
 * release go to the list, which closes and may change the value. Drawing and hit testing both take
 * row positions from RowRect, so they agree. Options are appended or cleared together, which keeps
 * the index in range.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/keys.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_painter.h"

namespace engine {

namespace {
// CaptionText returns a reference, so the case without options needs a string that outlives the
// call.
const std::string kNoCaption;
}  // namespace

void Dropdown::AddOptions(const std::vector<std::string>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
}

void Dropdown::ClearOptions() {
    options_.clear();
    // Reset without calling the handlers; options added later start with the first one selected.
    value_ = 0;
    Close();
}

int Dropdown::Clamp(int index) const {
    // The empty case comes first because std::clamp needs low <= high, and the high bound would be
    // -1. With 3 options, 7 becomes 2.
    return options_.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::SetValue(int index) {
    const int clamped = Clamp(index);
    if (clamped == value_) {
        return;
    }
    // Stored before the handlers run, so they read the new index from Value().
    value_ = clamped;
    on_value_changed.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int index) {
    value_ = Clamp(index);
}

const std::string& Dropdown::CaptionText() const {
    return options_.empty() ? kNoCaption : options_[static_cast<size_t>(value_)];
}

void Dropdown::Open() {
    if (open_ || options_.empty() || GetCanvas() == nullptr) {
        return;
    }
    open_ = true;
    GetCanvas()->SetPopup(this);
}

void Dropdown::Close() {
    open_ = false;
    if (Canvas* canvas = GetCanvas()) {
        canvas->ClearPopup(this);
    }
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Close();
}

bool Dropdown::OpensUpward() const {
    const Rect r = CanvasRect();
    const float list_h = r.h * static_cast<float>(options_.size());
    const Rect bounds = CanvasBounds();
    // Upward needs both an overflow below and enough room above; otherwise the list opens downward
    // even if it is cut off. On a canvas from 0 to 1000, a control at y 800 with h 50 and 5
    // options would end at 1100, so it opens up, from 550.
    return r.y + r.h + list_h > bounds.y + bounds.h && r.y - list_h >= bounds.y;
}

Rect Dropdown::RowRect(int index) const {
    const Rect r = CanvasRect();
    const float i = static_cast<float>(index);
    if (OpensUpward()) {
        // Rows still run top to bottom, the last one ending at the control's top edge.
        const float top = r.y - r.h * static_cast<float>(options_.size());
        return {r.x, top + r.h * i, r.w, r.h};
    }
    return {r.x, r.y + r.h * (i + 1), r.w, r.h};
}

int Dropdown::RowAt(Vec2 p) const {
    for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
        if (RowRect(i).Contains(p)) {
            return i;
        }
    }
    // The control's own rect is not a row, so a click on it while open closes the list and changes
    // nothing.
    return -1;
}

void Dropdown::OnPointerDown(Vec2 p) {
    if (!open_) {
        Selectable::OnPointerDown(p);
        return;
    }
    // Open: this press belongs to the list, wherever it lands.
    press_in_list_ = true;
}

void Dropdown::OnPointerUp(Vec2 p, bool inside) {
    // Tests the flag set by the press rather than open_, so a release takes the same path as its
    // press. `inside` is not used for the list, whose rows lie outside the control's rect.
    if (!press_in_list_) {
        Selectable::OnPointerUp(p, inside);
        return;
    }
    press_in_list_ = false;
    const int row = RowAt(p);
    // Closed before SetValue, so handlers find the list shut and may open it again.
    Close();
    if (row >= 0) {
        SetValue(row);
    }
}

void Dropdown::Draw(UiPainter& painter) const {
    const Rect r = CanvasRect();
    const Color tint = StateTint();
    painter.Fill(r, background * tint);
    const Rect text_rect{r.x + r.h * 0.25f, r.y, r.w - r.h * 0.5f, r.h};
    caption_.Draw(painter, text_rect, CaptionText(), font_size, text_color * tint, TextAlign::Left,
                  false);
    if (!open_) {
        return;
    }
    // One TextBlock per option lets each row keep its rendered text between draws.
    rows_.resize(options_.size());
    for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
        const Rect row = RowRect(i);
        painter.Fill(row, i == value_ ? highlight : background);
        const Rect row_text{row.x + row.h * 0.25f, row.y, row.w - row.h * 0.5f, row.h};
        rows_[static_cast<size_t>(i)].Draw(painter, row_text, options_[static_cast<size_t>(i)],
                                           font_size, text_color, TextAlign::Left, false);
    }
}

bool Dropdown::OnKey(int32_t key) {
    if (!open_ || key != keys::kEscape) {
        return false;
    }
    Close();
    return true;
}

}  // namespace engine

/*
 * Maps a pointer position to a value from 0 to 1 and draws the handle at the matching place.
 * Presses and drags go through ValueAt to SetValue, which clamps and notifies. ValueAt and Draw
 * are inverses and must change together.
 */
#include "engine/ui/slider.h"

#include <algorithm>

#include "engine/ui/ui_painter.h"

namespace engine {

void Slider::SetValue(float v) {
    const float clamped = std::clamp(v, 0.0f, 1.0f);
    if (clamped == value_) {
        return;
    }
    value_ = clamped;
    on_value_changed.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = std::clamp(v, 0.0f, 1.0f);
}

float Slider::ValueAt(Vec2 p) const {
    const Rect r = CanvasRect();
    const float length = vertical ? r.h : r.w;
    const float travel = length * (1 - handle_size);
    // The handle fills the track, so no position means anything; returning the current value makes
    // SetValue do nothing and avoids dividing by zero.
    if (travel <= 0) {
        return value_;
    }
    // The handle's centre follows the pointer.
    const float along = vertical ? (r.y + r.h - p.y) : (p.x - r.x);
    // Length 200 and handle_size 0.1 leave 180 of travel: a pointer at 100 gives (100 - 10) / 180
    // = 0.5. Near the ends the result leaves 0 to 1, and SetValue clamps it.
    return (along - length * handle_size * 0.5f) / travel;
}

void Slider::OnPointerDown(Vec2 p) {
    Selectable::OnPointerDown(p);
    if (interactable) {
        SetValue(ValueAt(p));
    }
}

void Slider::OnPointerDrag(Vec2 p) {
    // A drag counts after a press that was accepted while interactable.
    if (interactable && IsPressed()) {
        SetValue(ValueAt(p));
    }
}

void Slider::Draw(UiPainter& painter) const {
    const Rect r = CanvasRect();
    const Color tint = StateTint();
    painter.Fill(r, track_color * tint);
    const float length = vertical ? r.h : r.w;
    const float handle = length * handle_size;
    const float start = (length - handle) * value_;
    // y grows downward, so a vertical handle is measured up from the bottom edge.
    const Rect h = vertical ? Rect{r.x, r.y + r.h - start - handle, r.w, handle}
                            : Rect{r.x + start, r.y, handle, r.h};
    painter.Fill(h, handle_color * tint);
}

}  // namespace engine

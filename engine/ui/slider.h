#pragma once

#include "engine/core/event.h"
#include "engine/gfx/color.h"
#include "engine/ui/selectable.h"

namespace engine {

// A value from 0 to 1 set by pressing or dragging along the control (left to right, or bottom
// to top when vertical). Every change of Value calls the value-changed handlers. Draws a track
// and a handle of `handle_size` (a fraction of the length).
class Slider : public Selectable {
  public:
    Event<float> on_value_changed;
    bool vertical = false;
    float handle_size = 0.1f;
    Color track_color{0.2f, 0.2f, 0.2f, 0.8f};
    Color handle_color = Color::White();

    float Value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);

    void Draw(UiPainter& painter) const override;
    void OnPointerDown(Vec2 p) override;
    void OnPointerDrag(Vec2 p) override;

  private:
    float ValueAt(Vec2 p) const;
    float value_ = 0;
};

// The same control used as a scrollbar (its handle size is the visible fraction).
class Scrollbar : public Slider {};

}  // namespace engine

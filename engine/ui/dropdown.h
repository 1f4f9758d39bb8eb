#pragma once

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/gfx/color.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text_block.h"

namespace engine {

// A choice among text options. A click opens the list (below the control, or above when there
// is no room); a click on a row selects it and closes the list; a click elsewhere just closes
// it. Every change of Value (by the list or by SetValue) calls the selection-changed handlers.
class Dropdown : public Selectable {
  public:
    Event<int> on_value_changed;
    float font_size = 40;
    Color background = Color::White();
    Color text_color = Color::Black();
    Color highlight{0.85f, 0.85f, 0.85f, 1};

    const std::vector<std::string>& Options() const { return options_; }
    void AddOptions(const std::vector<std::string>& options);
    void ClearOptions();
    // The selected index (0 with no options).
    int Value() const { return value_; }
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    const std::string& CaptionText() const;

    bool IsOpen() const { return open_; }
    void Open();
    void Close();
    // The rect of option row `index` while open, in canvas units.
    Rect RowRect(int index) const;

    void Draw(UiPainter& painter) const override;
    void OnPointerDown(Vec2 p) override;
    void OnPointerUp(Vec2 p, bool inside) override;
    // Escape closes an open list (and goes no further).
    bool OnKey(int32_t key) override;

  protected:
    void OnClick() override { Open(); }
    void OnDisable() override;

  private:
    int Clamp(int index) const;
    int RowAt(Vec2 p) const;
    bool OpensUpward() const;

    std::vector<std::string> options_;
    int value_ = 0;
    bool open_ = false;
    bool press_in_list_ = false;
    mutable TextBlock caption_;
    mutable std::vector<TextBlock> rows_;
};

}  // namespace engine

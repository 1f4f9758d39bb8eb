#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/gfx/color.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text_block.h"

namespace engine {

// A single-line text entry. A press focuses it; while focused, typed text is appended (up to
// `max_length` characters, 0 = no limit), Backspace removes the last character and Enter
// submits and lets go of the focus. Changes call the value-changed handlers, Enter the
// submit handlers. While focused and interactable it takes the text and every key that types
// or edits (characters, Backspace, Delete, arrows, Home, End, Enter), so none of them reaches
// a shortcut; Escape and Tab are left to the rest of the game.
class TextField : public Selectable {
  public:
    Event<const std::string&> on_value_changed;
    Event<const std::string&> on_submit;
    int max_length = 0;
    std::string placeholder;
    float font_size = 40;
    Color background = Color::White();
    Color text_color = Color::Black();
    Color placeholder_color{0.5f, 0.5f, 0.5f, 1};

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);
    bool IsFocused() const;

    bool AcceptsFocus() const override { return interactable; }
    void Draw(UiPainter& painter) const override;
    bool OnText(const std::string& text) override;
    bool OnKey(int32_t key) override;

  private:
    std::string Limit(const std::string& text) const;
    std::string text_;
    mutable TextBlock block_;
};

}  // namespace engine

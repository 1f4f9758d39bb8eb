#pragma once

#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_blocker.h"
#include "engine/ui/label.h"
#include "engine/ui/toggle.h"
#include "scene/ui_art/ui_sprites.h"

// Small builders for the screens: every control is placed at an anchor of its parent with a
// size and an offset in canvas units (+y down), as engine::Control::Place does.
namespace Widgets {

struct Spot {
    engine::Vec2 anchor{0.5f, 0.5f};
    engine::Vec2 size{100, 100};
    engine::Vec2 offset{};
};

// An object that only groups and lays out its children: it draws nothing and lets presses
// through. With no spot it fills its parent.
engine::GameObject& Group(engine::GameObject& parent, const std::string& name);
engine::GameObject& Group(engine::GameObject& parent, const std::string& name, Spot spot);

engine::Label& Text(engine::GameObject& parent, const std::string& name, const std::string& text,
                    float font_size, engine::Color color, Spot spot,
                    engine::TextAlign align = engine::TextAlign::Center, bool title = false);

engine::Image& Picture(engine::GameObject& parent, const std::string& name,
                       std::shared_ptr<engine::Sprite> sprite, Spot spot,
                       bool blocks_presses = true);

// A parchment card that takes the presses that land on it.
engine::Image& Card(engine::GameObject& parent, const std::string& name, Spot spot);

// A full-screen layer that dims what is below and eats every press.
engine::InputBlocker& Blocker(engine::GameObject& parent, const std::string& name,
                              engine::Color color);

engine::Button& MakeButton(engine::GameObject& parent, const std::string& name,
                           const std::string& caption, UiSprites::ButtonStyle style, Spot spot,
                           std::function<void()> on_click, float font_size = 0);

// A checkbox toggle with its caption and a line of explanation to its right.
engine::Toggle& ToggleRow(engine::GameObject& parent, const std::string& name,
                          const std::string& caption, const std::string& detail, Spot spot);

}  // namespace Widgets

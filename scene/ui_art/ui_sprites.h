#pragma once

#include <memory>

#include "engine/gfx/color.h"
#include "engine/gfx/sprite.h"

// The screens' art, drawn in code at the size it is shown (canvas units are pixels at the
// reference resolution, so nothing is stretched out of shape).
namespace UiSprites {

enum class ButtonStyle { Gold, Slate, Red, Tab, TabActive };

std::shared_ptr<engine::Sprite> Background(int width, int height);
std::shared_ptr<engine::Sprite> Card(int width, int height);
std::shared_ptr<engine::Sprite> Button(int width, int height, ButtonStyle style);
// A ribbon with notched ends; `fill` is its cloth colour.
std::shared_ptr<engine::Sprite> Ribbon(int width, int height, engine::Color fill);
std::shared_ptr<engine::Sprite> Crown(int size);
std::shared_ptr<engine::Sprite> CheckBox(int size);
std::shared_ptr<engine::Sprite> CheckMark(int size);
std::shared_ptr<engine::Sprite> Frame(int width, int height);
// A dark see-through plate with a gold edge, for a line of status that is no button.
std::shared_ptr<engine::Sprite> Plaque(int width, int height);

// Dice: `pips` 1 to 6 on an ivory die, and the two faces that reveal the player's side.
std::shared_ptr<engine::Sprite> DiceFace(int size, int pips);
std::shared_ptr<engine::Sprite> DiceAttacker(int size);
std::shared_ptr<engine::Sprite> DiceDefender(int size);

}  // namespace UiSprites

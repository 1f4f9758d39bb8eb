#pragma once

#include <string>

#include "engine/gfx/color.h"

// The screens' colours and fonts, in one place so every panel matches.
namespace UiPalette {

inline constexpr engine::Color kNightTop{0.06f, 0.08f, 0.15f, 1};
inline constexpr engine::Color kNightBottom{0.17f, 0.21f, 0.33f, 1};
inline constexpr engine::Color kParchment{0.96f, 0.92f, 0.83f, 1};
inline constexpr engine::Color kParchmentDark{0.90f, 0.84f, 0.71f, 1};
inline constexpr engine::Color kWood{0.45f, 0.30f, 0.16f, 1};
inline constexpr engine::Color kInk{0.21f, 0.14f, 0.08f, 1};
inline constexpr engine::Color kInkSoft{0.40f, 0.31f, 0.22f, 1};
inline constexpr engine::Color kIvory{0.98f, 0.95f, 0.88f, 1};
inline constexpr engine::Color kGold{0.85f, 0.66f, 0.18f, 1};
inline constexpr engine::Color kGoldLight{0.95f, 0.79f, 0.34f, 1};
inline constexpr engine::Color kGoldDark{0.70f, 0.50f, 0.11f, 1};
inline constexpr engine::Color kSlateLight{0.42f, 0.50f, 0.64f, 1};
inline constexpr engine::Color kSlate{0.28f, 0.34f, 0.47f, 1};
inline constexpr engine::Color kRedLight{0.84f, 0.33f, 0.26f, 1};
inline constexpr engine::Color kRed{0.62f, 0.18f, 0.14f, 1};
inline constexpr engine::Color kAttacker{0.71f, 0.19f, 0.16f, 1};
inline constexpr engine::Color kDefender{0.95f, 0.91f, 0.80f, 1};
inline constexpr engine::Color kDim{0.02f, 0.03f, 0.06f, 0.62f};
inline constexpr engine::Color kShadow{0, 0, 0, 0.35f};

// Titles and button captions in a bold serif; running text in the default sans.
std::string TitleFont();
std::string BodyFont();

}  // namespace UiPalette

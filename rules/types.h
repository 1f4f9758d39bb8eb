#pragma once

#include <string_view>

namespace Tafl {

// Teams are plain integers.
inline constexpr int kAttackers = 0;
inline constexpr int kDefenders = 1;
inline constexpr int kNoTeam = -1;
inline constexpr int kNumTeams = 2;

// Type strings, compared by exact, case-sensitive equality.
inline constexpr std::string_view kSwede = "Swede";
inline constexpr std::string_view kKing = "King";
inline constexpr std::string_view kKingsThrone = "KingsThrone";
inline constexpr std::string_view kExit = "Exit";
inline constexpr std::string_view kGrass = "Grass";
inline constexpr std::string_view kWood = "Wood";
inline constexpr std::string_view kIce = "Ice";
inline constexpr std::string_view kMeadow = "Meadow";
// Only meaningful on square (0, 0): the board builder picks a theme for the whole board.
inline constexpr std::string_view kRandomTheme = "Random";

}  // namespace Tafl

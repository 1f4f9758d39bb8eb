#pragma once

#include <string>

namespace engine {
class Engine;
class HeadlessPlatform;
}  // namespace engine

// A computer-versus-computer match through the real match controller on a headless engine
// whose game scene is built: `map` is a built-in map's name or a board file. The computer
// plays the defenders, a second computer the attackers through the player's path. Prints
// every move and the result; returns the exit status (0 when the match finished).
int RunAutoplay(engine::HeadlessPlatform& platform, engine::Engine& engine, const std::string& map,
                double max_game_seconds);

#pragma once

#include <string>

#include "engine/core/math.h"

struct ScreenshotOptions {
    std::string file;
    std::string map = "Copenhagen";  // a built-in map's name, or "" for the menu
    engine::Vec2i size{1080, 1920};
    // Moves played before the picture: the attackers' by a second computer player, the
    // defenders' by the game's computer opponent.
    int moves = 6;
    std::string data_dir;
    std::string assets_dir;
};

// Renders the game on the offscreen software renderer and writes the frame as a PNG: the menu,
// or a match in progress on `map`. Returns the exit status.
int RunScreenshot(const ScreenshotOptions& options);

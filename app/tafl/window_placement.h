#pragma once

#include <optional>

#include "engine/core/math.h"

namespace engine {
class Settings;
}

// The game window's place between runs, in the stored settings: window_x, window_y,
// window_width, window_height (screen points). None when they are missing or make no window.
std::optional<engine::RectI> StoredWindowPlacement(const engine::Settings& settings);
void StoreWindowPlacement(engine::Settings& settings, const engine::RectI& placement);

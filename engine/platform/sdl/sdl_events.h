#pragma once

#include <SDL.h>

#include <vector>

#include "engine/core/math.h"
#include "engine/platform/input_event.h"

namespace engine {

// Turns one SDL event into ours. Mouse and wheel positions arrive in window points and are
// scaled by `pixels_per_point` (high-DPI); touch positions arrive normalised and are scaled by
// `screen` (pixels). The mouse is pointer 0 (left button only); a finger is its id + 1.
// Mouse events SDL synthesises from touches are dropped, so a touch is reported once.
void TranslateSdlEvent(const SDL_Event& event, Vec2 pixels_per_point, Vec2i screen,
                       std::vector<InputEvent>& out);

}  // namespace engine

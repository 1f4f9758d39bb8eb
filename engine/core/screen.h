#pragma once

#include "engine/core/math.h"

namespace engine {

// The active engine's screen, in pixels.
class Screen {
  public:
    static Vec2i Size();
    static int Width() { return Size().x; }
    static int Height() { return Size().y; }
};

}  // namespace engine

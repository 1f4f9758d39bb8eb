#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace engine {

// The page's <canvas> as our frames need it: its CSS size and pixel ratio, and pixels put
// into it. Browser only.
class WebDisplay {
  public:
    explicit WebDisplay(std::string selector);
    // Whether the page has the canvas and a 2D context for it.
    bool Ok() const { return ok_; }
    // The canvas's size in device pixels as its CSS box and devicePixelRatio say now.
    Vec2i WantedSize() const;
    // Makes the canvas's backing store `size` pixels.
    void SetSize(Vec2i size);
    // `part` of an RGBA frame of `width` pixels a row, put at the same place on the canvas.
    void Put(const uint8_t* frame, int width, RectI part);

  private:
    std::string selector_;
    bool ok_ = false;
};

}  // namespace engine

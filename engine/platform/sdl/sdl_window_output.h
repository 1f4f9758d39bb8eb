#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/gfx/draw_list.h"
#include "engine/platform/sdl/sdl_handles.h"

namespace engine {

class Texture;

// How a window's frames reach the screen: through a renderer of the window (a GPU), or drawn
// in memory and copied into the window's own surface. Either skips a frame that looks like
// the one before: nothing is drawn or shown.
class SdlWindowOutput {
  public:
    virtual ~SdlWindowOutput() = default;
    // The drawable size in pixels.
    virtual Vec2i Size() const = 0;
    virtual void Present(const DrawList& list) = 0;
    virtual std::shared_ptr<Texture> RenderToTexture(const DrawList& list, Vec2i size) = 0;
    // The last frame shown, row 0 at the bottom; null before the first.
    virtual std::shared_ptr<Texture> Capture() = 0;
    // The window lost its pixels (exposed, resized): the next frame is drawn and shown whole.
    virtual void Invalidate() = 0;
    // Presenting waits for the display's refresh.
    virtual bool Vsync() const = 0;
};

// Draws with `renderer`, a renderer of the window.
std::unique_ptr<SdlWindowOutput> CreateRendererOutput(SdlRendererPtr renderer);

// Draws with our software canvas into a surface of its own and copies only the parts that
// changed into the window's surface. Null and `error` set when the window has no surface.
std::unique_ptr<SdlWindowOutput> CreateSurfaceOutput(SDL_Window* window, std::string* error);

// The renderer draws on the CPU: SDL's software renderer, or OpenGL rasterized in software
// (Mesa's llvmpipe or softpipe, as under Xvfb), whose threads cost several cores for what our
// own canvas draws on one.
bool DrawsOnCpu(SDL_Renderer* renderer);

}  // namespace engine

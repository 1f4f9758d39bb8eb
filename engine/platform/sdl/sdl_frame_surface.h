#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/frame_damage.h"
#include "engine/platform/sdl/sdl_canvas.h"
#include "engine/platform/sdl/sdl_handles.h"

namespace engine {

class Texture;

// A frame drawn in memory (ABGR8888) by our software canvas, only the parts that changed since
// the frame before; its owner shows those parts (copies them into a window, puts them on a
// page).
class SdlFrameSurface {
  public:
    // A new frame of `size` (at least 1x1), drawn whole next. On failure the frame before is
    // kept and `error` (when given) set.
    bool Make(Vec2i size, std::string* error);
    // Null before the first Make that succeeded.
    SDL_Surface* Surface() const { return frame_.get(); }

    // The parts of the frame that `list` of `size` changes; empty when it looks like the last.
    const std::vector<SDL_Rect>& Changes(const DrawList& list, Vec2i size);
    // Draws the parts Changes returned.
    void DrawChanges(const DrawList& list, Vec2i size) { canvas_->Draw(list, size, parts_); }
    // The owner showed the frame: Capture has it.
    void Shown() { shown_ = true; }
    // What is shown lost the frame: the next is drawn whole.
    void Invalidate() { damage_.Reset(); }

    std::shared_ptr<Texture> RenderToTexture(const DrawList& list, Vec2i size) {
        return canvas_->RenderToTexture(list, size);
    }
    // The last frame shown, row 0 at the bottom; null before the first.
    std::shared_ptr<Texture> Capture() {
        return shown_ ? canvas_->ReadPixels({frame_->w, frame_->h}) : nullptr;
    }

  private:
    SdlSurfacePtr frame_;
    SdlRendererPtr renderer_;
    std::unique_ptr<SdlCanvas> canvas_;  // its textures go before the renderer
    FrameDamage damage_;
    std::vector<SDL_Rect> parts_;
    bool shown_ = false;
};

}  // namespace engine

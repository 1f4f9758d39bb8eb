/*
 * Keeps a surface in memory, the software renderer that draws into it and the canvas over both,
 * and reports which parts of a frame changed.
 */
#include "engine/platform/sdl/sdl_frame_surface.h"

#include <algorithm>

namespace engine {

// The members change only once both new objects exist, so a failure leaves the previous frame
// usable.
bool SdlFrameSurface::Make(Vec2i size, std::string* error) {
    SdlSurfacePtr frame(SDL_CreateRGBSurfaceWithFormat(0, std::max(size.x, 1), std::max(size.y, 1),
                                                       32, SDL_PIXELFORMAT_ABGR8888));
    SdlRendererPtr renderer(frame ? SDL_CreateSoftwareRenderer(frame.get()) : nullptr);
    if (!renderer) {
        if (error) {
            *error = std::string("cannot make the frame's surface: ") + SDL_GetError();
        }
        return false;
    }
    // Copies of it replace what is there.
    SDL_SetSurfaceBlendMode(frame.get(), SDL_BLENDMODE_NONE);
    // The canvas holds plain pointers to the other two and the renderer draws into the surface, so
    // they go in that order.
    canvas_.reset();
    renderer_ = std::move(renderer);
    frame_ = std::move(frame);
    canvas_ = std::make_unique<SdlCanvas>(renderer_.get(), frame_.get());
    damage_.Reset();
    shown_ = false;
    return true;
}

// The returned list is overwritten by the next call.
const std::vector<SDL_Rect>& SdlFrameSurface::Changes(const DrawList& list, Vec2i size) {
    parts_.clear();
    for (const RectI& r : damage_.Next(list, size)) {
        parts_.push_back({r.x, r.y, r.w, r.h});
    }
    return parts_;
}

}  // namespace engine

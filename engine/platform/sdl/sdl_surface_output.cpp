// Frames drawn in memory by our software canvas, the changed parts copied into the window.
#include <vector>

#include "engine/gfx/frame_damage.h"
#include "engine/gfx/texture.h"
#include "engine/platform/sdl/sdl_canvas.h"
#include "engine/platform/sdl/sdl_window_output.h"

namespace engine {

namespace {

class SurfaceOutput : public SdlWindowOutput {
  public:
    explicit SurfaceOutput(SDL_Window* window) : window_(window) {}

    // The frame surface, its renderer and canvas for the window's present size.
    bool Make(std::string* error) {
        const Vec2i size = Size();
        canvas_.reset();
        renderer_.reset();
        frame_.reset(SDL_CreateRGBSurfaceWithFormat(0, std::max(size.x, 1), std::max(size.y, 1), 32,
                                                    SDL_PIXELFORMAT_ABGR8888));
        if (frame_) {
            renderer_.reset(SDL_CreateSoftwareRenderer(frame_.get()));
        }
        if (!renderer_) {
            if (error) {
                *error = std::string("cannot make the frame's surface: ") + SDL_GetError();
            }
            return false;
        }
        // Copies into the window replace what is there.
        SDL_SetSurfaceBlendMode(frame_.get(), SDL_BLENDMODE_NONE);
        canvas_ = std::make_unique<SdlCanvas>(renderer_.get(), frame_.get());
        damage_.Reset();
        shown_ = false;
        return true;
    }

    Vec2i Size() const override {
        Vec2i size;
        SDL_GetWindowSizeInPixels(window_, &size.x, &size.y);
        return size;
    }

    void Present(const DrawList& list) override {
        const Vec2i size = Size();
        if ((size.x != frame_->w || size.y != frame_->h) && !Make(nullptr)) {
            return;
        }
        const std::vector<RectI>& changed = damage_.Next(list, size);
        if (changed.empty()) {
            return;
        }
        parts_.clear();
        for (const RectI& r : changed) {
            parts_.push_back({r.x, r.y, r.w, r.h});
        }
        canvas_->Draw(list, size, parts_);
        SDL_Surface* window = SDL_GetWindowSurface(window_);
        if (window == nullptr) {
            damage_.Reset();
            return;
        }
        for (SDL_Rect part : parts_) {
            SDL_Rect to = part;
            SDL_BlitSurface(frame_.get(), &part, window, &to);
        }
        SDL_UpdateWindowSurfaceRects(window_, parts_.data(), static_cast<int>(parts_.size()));
        shown_ = true;
    }

    std::shared_ptr<Texture> RenderToTexture(const DrawList& list, Vec2i size) override {
        return canvas_->RenderToTexture(list, size);
    }

    // The frame surface keeps the last frame.
    std::shared_ptr<Texture> Capture() override {
        return shown_ ? canvas_->ReadPixels({frame_->w, frame_->h}) : nullptr;
    }

    void Invalidate() override { damage_.Reset(); }
    bool Vsync() const override { return false; }

  private:
    SDL_Window* window_;
    SdlSurfacePtr frame_;
    SdlRendererPtr renderer_;
    std::unique_ptr<SdlCanvas> canvas_;  // its textures go before the renderer
    FrameDamage damage_;
    std::vector<SDL_Rect> parts_;
    bool shown_ = false;
};

}  // namespace

std::unique_ptr<SdlWindowOutput> CreateSurfaceOutput(SDL_Window* window, std::string* error) {
    // SDL would otherwise show the window's surface through an OpenGL texture, which under a
    // software rasterizer costs what this output saves.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window) == nullptr) {
        if (error) {
            *error = std::string("the window has no surface: ") + SDL_GetError();
        }
        return nullptr;
    }
    auto output = std::make_unique<SurfaceOutput>(window);
    if (!output->Make(error)) {
        return nullptr;
    }
    return output;
}

}  // namespace engine

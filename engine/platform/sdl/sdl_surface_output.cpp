// Frames drawn in memory by our software canvas, the changed parts copied into the window.
#include <vector>

#include "engine/gfx/texture.h"
#include "engine/platform/sdl/sdl_frame_surface.h"
#include "engine/platform/sdl/sdl_window_output.h"

namespace engine {

namespace {

class SurfaceOutput : public SdlWindowOutput {
  public:
    explicit SurfaceOutput(SDL_Window* window) : window_(window) {}

    // The frame for the window's present size.
    bool Make(std::string* error) { return frame_.Make(Size(), error); }

    Vec2i Size() const override {
        Vec2i size;
        SDL_GetWindowSizeInPixels(window_, &size.x, &size.y);
        return size;
    }

    void Present(const DrawList& list) override {
        const Vec2i size = Size();
        SDL_Surface* frame = frame_.Surface();
        if ((size.x != frame->w || size.y != frame->h) && !Make(nullptr)) {
            return;
        }
        const std::vector<SDL_Rect>& parts = frame_.Changes(list, size);
        if (parts.empty()) {
            return;
        }
        frame_.DrawChanges(list, size);
        SDL_Surface* window = SDL_GetWindowSurface(window_);
        if (window == nullptr) {
            frame_.Invalidate();
            return;
        }
        for (SDL_Rect part : parts) {
            SDL_Rect to = part;
            SDL_BlitSurface(frame_.Surface(), &part, window, &to);
        }
        SDL_UpdateWindowSurfaceRects(window_, parts.data(), static_cast<int>(parts.size()));
        frame_.Shown();
    }

    std::shared_ptr<Texture> RenderToTexture(const DrawList& list, Vec2i size) override {
        return frame_.RenderToTexture(list, size);
    }

    // The frame surface keeps the last frame.
    std::shared_ptr<Texture> Capture() override { return frame_.Capture(); }

    void Invalidate() override { frame_.Invalidate(); }
    bool Vsync() const override { return false; }

  private:
    SDL_Window* window_;
    SdlFrameSurface frame_;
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

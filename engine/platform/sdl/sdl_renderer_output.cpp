// Frames through a renderer of the window, and the test for one that draws on the CPU.
#include <cstring>
#include <string>

#include "engine/gfx/frame_damage.h"
#include "engine/platform/sdl/sdl_canvas.h"
#include "engine/platform/sdl/sdl_window_output.h"

namespace engine {

namespace {

class RendererOutput : public SdlWindowOutput {
  public:
    explicit RendererOutput(SdlRendererPtr renderer)
        : renderer_(std::move(renderer)), canvas_(renderer_.get()) {
        SDL_RendererInfo info{};
        vsync_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 &&
                 (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }

    Vec2i Size() const override {
        Vec2i size;
        SDL_GetRendererOutputSize(renderer_.get(), &size.x, &size.y);
        return size;
    }

    // A GPU draws whole frames; only an unchanged one is left out.
    void Present(const DrawList& list) override {
        const Vec2i size = Size();
        if (damage_.Next(list, size).empty()) {
            return;
        }
        canvas_.Draw(list, size);
        SDL_RenderPresent(renderer_.get());
        last_frame_ = list;
        shown_ = true;
    }

    std::shared_ptr<Texture> RenderToTexture(const DrawList& list, Vec2i size) override {
        return canvas_.RenderToTexture(list, size);
    }

    // The back buffer is undefined after presenting, so the last frame is drawn again into a
    // target of the screen's size: the same renderer gives the same pixels.
    std::shared_ptr<Texture> Capture() override {
        return shown_ ? canvas_.RenderToTexture(last_frame_, Size()) : nullptr;
    }

    void Invalidate() override { damage_.Reset(); }
    bool Vsync() const override { return vsync_; }

  private:
    SdlRendererPtr renderer_;
    SdlCanvas canvas_;  // after the renderer: its textures go first
    FrameDamage damage_;
    DrawList last_frame_;
    bool shown_ = false;
    bool vsync_ = false;
};

}  // namespace

std::unique_ptr<SdlWindowOutput> CreateRendererOutput(SdlRendererPtr renderer) {
    return std::make_unique<RendererOutput>(std::move(renderer));
}

bool DrawsOnCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) {
        return false;
    }
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        return true;
    }
    // SDL's OpenGL renderers leave their context current: ask it who rasterizes.
    if (std::strncmp(info.name, "opengl", 6) != 0 || SDL_GL_GetCurrentContext() == nullptr) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
    if (name == nullptr) {
        return false;
    }
    const std::string rasterizer(reinterpret_cast<const char*>(name));
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (rasterizer.find(software) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace engine

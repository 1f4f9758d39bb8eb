// Software rendering into a memory surface, for screenshots and render tests with no display.
// It never initialises SDL's video or audio, so it works whatever SDL_VIDEODRIVER says.
#include <chrono>

#include "engine/audio/audio_mixer.h"
#include "engine/platform/sdl/sdl_canvas.h"
#include "engine/platform/sdl/sdl_handles.h"
#include "engine/platform/sdl/sdl_platform.h"

namespace engine {

namespace {

class SdlOffscreenPlatform : public Platform {
  public:
    SdlOffscreenPlatform(Vec2i size, SdlSurfacePtr surface, SdlRendererPtr renderer)
        : size_(size),
          surface_(std::move(surface)),
          renderer_(std::move(renderer)),
          canvas_(renderer_.get(), surface_.get()) {}

    void PollEvents(std::vector<InputEvent>&) override {}
    Vec2i ScreenSize() const override { return size_; }

    void Present(const DrawList& list) override {
        canvas_.Draw(list, size_);
        SDL_RenderPresent(renderer_.get());
    }

    std::shared_ptr<Texture> RenderToTexture(const DrawList& list, Vec2i size) override {
        return canvas_.RenderToTexture(list, size);
    }

    // The surface keeps the last frame, so it is read as it is.
    std::shared_ptr<Texture> CaptureScreen() override { return canvas_.ReadPixels(size_); }

    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

    AudioMixer& Mixer() override { return mixer_; }

  private:
    Vec2i size_;
    SdlSurfacePtr surface_;
    SdlRendererPtr renderer_;
    SdlCanvas canvas_;  // declared after the renderer: its textures go first
    AudioMixer mixer_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

void Fail(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
}

}  // namespace

std::unique_ptr<Platform> CreateSdlOffscreenPlatform(Vec2i size, std::string* error) {
    if (size.x <= 0 || size.y <= 0) {
        Fail(error, "offscreen size must be positive, got " + std::to_string(size.x) + "x" +
                        std::to_string(size.y));
        return nullptr;
    }
    SdlSurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        Fail(error, std::string("cannot create the offscreen surface: ") + SDL_GetError());
        return nullptr;
    }
    SdlRendererPtr renderer(SDL_CreateSoftwareRenderer(surface.get()));
    if (!renderer) {
        Fail(error, std::string("cannot create the software renderer: ") + SDL_GetError());
        return nullptr;
    }
    return std::make_unique<SdlOffscreenPlatform>(size, std::move(surface), std::move(renderer));
}

}  // namespace engine

// A real window: hardware renderer when there is one, our software drawing otherwise; audio
// device callback pulling from the mixer.
#include <chrono>
#include <cstdio>

#include "engine/audio/audio_mixer.h"
#include "engine/platform/sdl/sdl_audio_output.h"
#include "engine/platform/sdl/sdl_events.h"
#include "engine/platform/sdl/sdl_handles.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/platform/sdl/sdl_window_output.h"
#include "engine/platform/sdl/window_fit.h"

namespace engine {

namespace {

// Holds what one window needs and passes drawing and capture on to output_, so whether a GPU or
// the CPU draws is settled before construction. Members are destroyed in reverse order of
// declaration, so their order here is the shutdown order.
class SdlWindowPlatform : public Platform {
  public:
    SdlWindowPlatform(std::unique_ptr<SdlSubsystem> video, SdlWindowPtr window,
                      std::unique_ptr<SdlWindowOutput> output, int sample_rate)
        : video_(std::move(video)),
          window_(std::move(window)),
          output_(std::move(output)),
          mixer_(sample_rate) {}

    // The audio device is the one member that another thread touches: close it first.
    ~SdlWindowPlatform() override { audio_.reset(); }

    // Called after construction, when mixer_ has its final address. A failed open leaves audio_
    // null and the platform usable, only silent.
    void StartAudio() {
        std::string why;
        audio_ = SdlAudioOutput::Open(mixer_, &why);
        if (!audio_) {
            std::fprintf(stderr, "audio: %s; sound is off\n", why.c_str());
        }
    }

    void PollEvents(std::vector<InputEvent>& out) override {
        // Read once before the loop, so one call converts its whole batch with the same scale and
        // size, even when a resize is in it.
        const Vec2 scale = PixelsPerPoint();
        const Vec2i screen = ScreenSize();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // The event is still translated afterwards: a resize both forces a whole redraw and
            // goes on to TranslateSdlEvent.
            if (event.type == SDL_WINDOWEVENT && LosesPixels(event.window.event)) {
                output_->Invalidate();
            }
            TranslateSdlEvent(event, scale, screen, out);
        }
    }

    Vec2i ScreenSize() const override { return output_->Size(); }

    void Present(const DrawList& list) override { output_->Present(list); }

    std::shared_ptr<Texture> RenderToTexture(const DrawList& list, Vec2i size) override {
        return output_->RenderToTexture(list, size);
    }

    std::shared_ptr<Texture> CaptureScreen() override { return output_->Capture(); }

    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

    // As often as the display refreshes when presenting waits for it, else 60 per second.
    double FrameInterval() const override {
        SDL_DisplayMode mode{};
        // SDL gives a refresh rate of 0 when it does not know it, which would be a division by
        // zero below. A 144 Hz display with vsync gives about 6.9 ms; without vsync it is 1/60,
        // about 16.7 ms.
        const bool known =
            SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0;
        const int rate = output_->Vsync() && known ? mode.refresh_rate : kNoVsyncRate;
        return 1.0 / rate;
    }

    AudioMixer& Mixer() override { return mixer_; }

    // The frame's top left, as SDL_CreateWindow places a window, and the size it shows.
    std::optional<RectI> WindowPlacement() const override {
        // In these states the position and size are not those of the normal window, so there is
        // nothing worth remembering.
        if (SDL_GetWindowFlags(window_.get()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN)) {
            return std::nullopt;
        }
        RectI r;
        SDL_GetWindowPosition(window_.get(), &r.x, &r.y);
        SDL_GetWindowSize(window_.get(), &r.w, &r.h);
        int top = 0;
        int left = 0;
        // SDL reports the corner of the content, so the borders are taken off: content at (108,
        // 148) with 8 left and 48 above gives (100, 100). Without this a window reopened at its
        // saved place would creep down and right. If the borders are unknown, the content's corner
        // is returned.
        if (SDL_GetWindowBordersSize(window_.get(), &top, &left, nullptr, nullptr) == 0) {
            r.x -= left;
            r.y -= top;
        }
        return r;
    }

  private:
    static constexpr int kNoVsyncRate = 60;

    // After these events the window may show nothing or have a new size. An unchanged draw list
    // would otherwise be skipped as a repeat, leaving the stale window as it is.
    static bool LosesPixels(Uint8 window_event) {
        return window_event == SDL_WINDOWEVENT_EXPOSED ||
               window_event == SDL_WINDOWEVENT_SIZE_CHANGED ||
               window_event == SDL_WINDOWEVENT_SHOWN || window_event == SDL_WINDOWEVENT_RESTORED;
    }

    // Drawable pixels per window point on each axis: 1280 points shown with 2560 pixels give 2.
    Vec2 PixelsPerPoint() const {
        int points_w = 0, points_h = 0;
        SDL_GetWindowSize(window_.get(), &points_w, &points_h);
        const Vec2i pixels = ScreenSize();
        if (points_w <= 0 || points_h <= 0) {
            return {1, 1};
        }
        return {static_cast<float>(pixels.x) / points_w, static_cast<float>(pixels.y) / points_h};
    }

    // Destroyed last: shuts SDL down fully (its D-Bus connection included), which quitting
    // the subsystems alone leaves open.
    struct QuitSdl {
        // quit_sdl_ must stay the first member: declared further down, it would shut SDL down
        // while the window or its output still existed.
        ~QuitSdl() { SDL_Quit(); }
    } quit_sdl_;
    // Declared before the window and the output, so video keeps running until both are destroyed.
    std::unique_ptr<SdlSubsystem> video_;
    SdlWindowPtr window_;
    std::unique_ptr<SdlWindowOutput> output_;  // goes before the window
    AudioMixer mixer_;
    // Null when audio was not asked for or could not be opened.
    std::unique_ptr<SdlAudioOutput> audio_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A GPU renderer when there is one; else, or when the one there rasterizes on the CPU, our
// own software drawing into the window's surface.
std::unique_ptr<SdlWindowOutput> CreateOutput(SDL_Window* window, const SdlWindowOptions& options,
                                              std::string* error) {
    if (!options.force_software) {
        // Render targets are asked for because the renderer output draws into textures for
        // RenderToTexture and Capture.
        Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
        if (options.vsync) {
            flags |= SDL_RENDERER_PRESENTVSYNC;
        }
        // A rejected renderer is destroyed at the end of this if, before CreateSurfaceOutput runs;
        // SDL does not allow a window's surface to be used alongside a renderer on the same
        // window.
        if (SdlRendererPtr r{SDL_CreateRenderer(window, -1, flags)}) {
            if (!DrawsOnCpu(r.get())) {
                return CreateRendererOutput(std::move(r));
            }
            std::fprintf(stderr,
                         "renderer: OpenGL is rasterized on the CPU; drawing in software\n");
        } else {
            std::fprintf(stderr, "renderer: no hardware renderer (%s); drawing in software\n",
                         SDL_GetError());
        }
    }
    return CreateSurfaceOutput(window, error);
}

std::vector<RectI> UsableAreas() {
    std::vector<RectI> out;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect r;
        // Usable bounds leave out taskbars and docks; the full bounds stand in when they cannot be
        // read. A display that gives neither is dropped, so an index into the result need not be
        // SDL's display index.
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0) {
            out.push_back({r.x, r.y, r.w, r.h});
        }
    }
    return out;
}

// On the display where it was left, else fitted to the first display.
RectI OpeningRect(const SdlWindowOptions& options) {
    const std::vector<RectI> usable = UsableAreas();
    // With no display area to fit into, SDL centres the window and the size is used unshrunk.
    if (usable.empty()) {
        return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.size.x, options.size.y};
    }
    if (options.placement) {
        // A placement that no display holds falls through to a fresh, centred window.
        if (const auto display = DisplayHolding(*options.placement, usable)) {
            return KeepOnDisplay(*options.placement, usable[*display]);
        }
    }
    return FitWindow(options.size, usable.front());
}

// Call it before returning from the failed step, as destroying the handles makes further SDL calls
// that could replace the message.
void SetError(std::string* error, const std::string& message) {
    if (error) {
        *error = message + ": " + SDL_GetError();
    }
}

}  // namespace

// Each step needs the one before: hints, video, window, output, then audio. An early return
// destroys what was made so far in reverse order, the window before the video subsystem.
std::unique_ptr<Platform> CreateSdlWindowPlatform(const SdlWindowOptions& options,
                                                  std::string* error) {
    // Touches are reported as touches; the game never needs a mouse faking them or vice versa.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // On the heap because SdlSubsystem can be neither copied nor moved, yet has to be handed to
    // the platform.
    auto video = std::make_unique<SdlSubsystem>(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (!video->Ok()) {
        SetError(error, "cannot start video");
        return nullptr;
    }
    // Asks SDL about its displays, so video must be running by now.
    const RectI opening = OpeningRect(options);
    SdlWindowPtr window(
        SDL_CreateWindow(options.title.c_str(), opening.x, opening.y, opening.w, opening.h,
                         SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window) {
        SetError(error, "cannot open a window");
        return nullptr;
    }
    std::string why;
    std::unique_ptr<SdlWindowOutput> output = CreateOutput(window.get(), options, &why);
    if (!output) {
        if (error) {
            *error = "cannot draw into the window: " + why;
        }
        return nullptr;
    }
    auto platform = std::make_unique<SdlWindowPlatform>(std::move(video), std::move(window),
                                                        std::move(output), options.sample_rate);
    if (options.audio) {
        platform->StartAudio();
    }
    return platform;
}

}  // namespace engine

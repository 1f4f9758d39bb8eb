// The browser: our software canvas draws into a memory surface whose changed parts are put on
// the page's <canvas>; the page's events come in through WebInput.
#include "engine/platform/web/web_platform.h"

#include <emscripten.h>

#include <cstdio>

#include "engine/audio/audio_mixer.h"
#include "engine/platform/sdl/blend_rows.h"
#include "engine/platform/sdl/sdl_audio_output.h"
#include "engine/platform/sdl/sdl_frame_surface.h"
#include "engine/platform/web/web_display.h"
#include "engine/platform/web/web_input.h"

namespace engine {

namespace {

// Each shown frame's cost for the page's measurements (scripts/web --bench): milliseconds
// drawing and putting it on the canvas, and the share of the screen drawn. The last 600.
// clang-format off
EM_JS(void, tafl_frame_timing, (double draw_ms, double put_ms, double share), {
    var times = Module.taflTimes || (Module.taflTimes = []);
    times.push({draw: draw_ms, put: put_ms, share: share});
    if (times.length > 600) times.shift();
});

// Module.taflDrawWhole set: every frame is drawn and shown whole, changed or not (to measure
// the worst case).
EM_JS(int, tafl_draw_whole, (), { return Module.taflDrawWhole ? 1 : 0; });
// clang-format on

class WebPlatform : public Platform {
  public:
    explicit WebPlatform(const WebPlatformOptions& options)
        : display_(options.canvas), input_(options.canvas), mixer_(options.sample_rate) {}

    ~WebPlatform() override { audio_.reset(); }

    bool Start(const WebPlatformOptions& options, std::string* error) {
        if (!display_.Ok()) {
            *error = "the page has no canvas '" + options.canvas + "' with a 2D context";
            return false;
        }
        if (!Make(display_.WantedSize(), error)) {
            return false;
        }
        if (options.audio) {
            std::string why;
            audio_ = SdlAudioOutput::Open(mixer_, &why);
            if (!audio_) {
                std::fprintf(stderr, "audio: %s; sound is off\n", why.c_str());
            }
        }
        return true;
    }

    // A size the page changed (a resize, the phone turned) comes out as a Resize event.
    void PollEvents(std::vector<InputEvent>& out) override {
        const Vec2i wanted = display_.WantedSize();
        if (wanted != size_ && Make(wanted, nullptr)) {
            InputEvent e;
            e.kind = InputEvent::Kind::Resize;
            e.position = {static_cast<float>(wanted.x), static_cast<float>(wanted.y)};
            out.push_back(e);
        }
        input_.Drain(out);
    }

    Vec2i ScreenSize() const override { return size_; }

    void Present(const DrawList& list) override {
        if (tafl_draw_whole()) {
            frame_.Invalidate();
        }
        const std::vector<SDL_Rect>& changed = frame_.Changes(list, size_);
        if (changed.empty()) {
            return;
        }
        const double start = emscripten_get_now();
        frame_.DrawChanges(list, size_);
        const double drawn = emscripten_get_now();
        const SDL_Surface* frame = frame_.Surface();
        const auto* pixels = static_cast<const uint8_t*>(frame->pixels);
        double area = 0;
        for (const SDL_Rect& r : changed) {
            display_.Put(pixels, frame->pitch / 4, {r.x, r.y, r.w, r.h});
            area += static_cast<double>(r.w) * r.h;
        }
        tafl_frame_timing(drawn - start, emscripten_get_now() - drawn,
                          area / (static_cast<double>(size_.x) * size_.y));
        frame_.Shown();
    }

    std::shared_ptr<Texture> RenderToTexture(const DrawList& list, Vec2i size) override {
        return frame_.RenderToTexture(list, size);
    }

    std::shared_ptr<Texture> CaptureScreen() override { return frame_.Capture(); }

    double Now() const override { return emscripten_get_now() / 1000.0; }

    AudioMixer& Mixer() override { return mixer_; }

    void WantTextInput(bool wanted) override { input_.WantText(wanted); }

  private:
    // The frame for `size`, and the page's canvas to match.
    bool Make(Vec2i size, std::string* error) {
        if (!frame_.Make(size, error)) {
            return false;
        }
        size_ = size;
        display_.SetSize(size);
        return true;
    }

    WebDisplay display_;
    WebInput input_;
    Vec2i size_;
    SdlFrameSurface frame_;
    AudioMixer mixer_;
    std::unique_ptr<SdlAudioOutput> audio_;
};

}  // namespace

// For the page's tests: how many of the canvas's rows with wasm SIMD give other pixels than their
// portable loops (Module._tafl_rows_unlike_portable()).
extern "C" EMSCRIPTEN_KEEPALIVE int tafl_rows_unlike_portable() {
    return rows::CountRowsUnlikePortable();
}

std::unique_ptr<Platform> CreateWebPlatform(const WebPlatformOptions& options, std::string* error) {
    auto platform = std::make_unique<WebPlatform>(options);
    std::string why;
    if (!platform->Start(options, &why)) {
        if (error) {
            *error = why;
        }
        return nullptr;
    }
    return platform;
}

}  // namespace engine

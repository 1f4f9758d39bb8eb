#pragma once

#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/platform/platform.h"

namespace engine {

// A platform with no display and no audio device: events are pushed by the test, time only
// moves when the test advances it, Present keeps a copy of the last frame's draw list, and
// the mixer is mixed only on request (MixFor).
class HeadlessPlatform : public Platform {
  public:
    explicit HeadlessPlatform(Vec2i screen = {1080, 1920}, int sample_rate = 48000);

    void PollEvents(std::vector<InputEvent>& out) override;
    Vec2i ScreenSize() const override { return screen_; }
    void Present(const DrawList& list) override;
    std::shared_ptr<Texture> RenderToTexture(const DrawList&, Vec2i) override { return nullptr; }
    std::shared_ptr<Texture> CaptureScreen() override { return nullptr; }
    double Now() const override { return now_; }
    AudioMixer& Mixer() override { return mixer_; }
    void WantTextInput(bool wanted) override { text_wanted_ = wanted; }

    void Push(InputEvent event) { pending_.push_back(std::move(event)); }
    void PointerDown(Vec2 screen_px, int64_t pointer_id = 0, bool touch = false);
    void PointerMove(Vec2 screen_px, int64_t pointer_id = 0, bool touch = false);
    void PointerUp(Vec2 screen_px, int64_t pointer_id = 0, bool touch = false);
    void Wheel(float delta);
    void Key(int32_t key, bool ctrl = false);
    void Type(const std::string& text);
    // Also sends a Resize event.
    void Resize(Vec2i screen);

    void Advance(double seconds) { now_ += seconds; }
    // Interleaved stereo samples of the next `seconds` of the mixer's output.
    std::vector<float> MixFor(double seconds);

    int PresentCount() const { return presents_; }
    const DrawList& LastPresented() const { return last_; }
    // What the last frame said of typed text (Platform::WantTextInput).
    bool TextInputWanted() const { return text_wanted_; }

  private:
    Vec2i screen_;
    double now_ = 0;
    AudioMixer mixer_;
    std::vector<InputEvent> pending_;
    DrawList last_;
    int presents_ = 0;
    bool text_wanted_ = false;
};

}  // namespace engine

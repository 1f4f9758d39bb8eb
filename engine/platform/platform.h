#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/draw_list.h"
#include "engine/platform/input_event.h"

namespace engine {

class Texture;
class AudioMixer;

// What the frame loop needs from a backend: events in, a drawn frame out, a clock and sound.
// Backends: headless (no drawing, injected events and time), SDL offscreen (software renderer,
// no display) and SDL window.
class Platform {
  public:
    virtual ~Platform() = default;
    // Appends the events that arrived since the last call.
    virtual void PollEvents(std::vector<InputEvent>& out) = 0;
    // Size of the screen (window or offscreen surface) in pixels.
    virtual Vec2i ScreenSize() const = 0;
    // Draws and shows one frame. Headless: does nothing.
    virtual void Present(const DrawList& list) = 0;
    // Draws `list` into a new texture of the given size (render target). Headless: null.
    virtual std::shared_ptr<Texture> RenderToTexture(const DrawList& list, Vec2i size) = 0;
    // The last presented frame read back as a texture. Headless: null.
    virtual std::shared_ptr<Texture> CaptureScreen() = 0;
    // Seconds of real time since some fixed moment; headless returns injected time.
    virtual double Now() const = 0;
    // The least real time between two frames of Engine::Run (the display's refresh); 0: no
    // pacing, frames follow each other at once.
    virtual double FrameInterval() const { return 0; }
    // Returns once Now() has reached `time`, sleeping meanwhile.
    virtual void SleepUntil(double time) {
        const double left = time - Now();
        if (left > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(left));
        }
    }
    // The mixer that this backend's audio output pulls from.
    virtual AudioMixer& Mixer() = 0;
    // Where the window is, to open it there next time (see SdlWindowOptions::placement). None
    // for a backend without a window, or while the window is minimised or full screen.
    virtual std::optional<RectI> WindowPlacement() const { return std::nullopt; }
    // Whether a control waits for typed text (see InputState::TextWanted); a backend whose
    // keyboard appears only on demand (a phone's) shows or hides it. Called every frame.
    virtual void WantTextInput(bool wanted) { (void)wanted; }
};

}  // namespace engine

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/platform/platform.h"

namespace engine {

struct SdlWindowOptions {
    std::string title = "Game";
    // Window size in screen points, made smaller (keeping its shape) where the display's usable
    // area has no room for it, and centred there.
    Vec2i size{1280, 720};
    // Where the window was left last time (Platform::WindowPlacement): used when its title bar
    // is on a display, brought wholly onto that display.
    std::optional<RectI> placement;
    bool vsync = true;
    bool force_software = false;  // skip the hardware renderer
    bool audio = true;            // false: no audio device; the mixer is then mixed by no one
    int sample_rate = 48000;
};

// A resizable window with a hardware renderer (software when there is none) and an audio
// device whose callback pulls from Mixer(). Without an audio device it logs one line to
// stderr and stays silent. Null and `error` set when no window can be opened.
// One window platform at a time; it must live on the thread that polls events.
std::unique_ptr<Platform> CreateSdlWindowPlatform(const SdlWindowOptions& options,
                                                  std::string* error);

// Software rendering into a memory surface of `size` pixels: no display and no audio device.
// PollEvents delivers nothing; its Mixer is mixed only by whoever calls Mix.
std::unique_ptr<Platform> CreateSdlOffscreenPlatform(Vec2i size, std::string* error);

}  // namespace engine

#pragma once

#include <memory>
#include <string>

#include "engine/platform/platform.h"

namespace engine {

struct WebPlatformOptions {
    // CSS selector of the page's <canvas>.
    std::string canvas = "#canvas";
    bool audio = true;
    int sample_rate = 48000;
};

// The browser (emscripten): frames drawn by our software canvas in memory and shown on the
// page's <canvas> with putImageData at the device's real pixels; the canvas follows its CSS
// size and the device pixel ratio (resizes, rotation). Touch, mouse, wheel and keys come from
// the page's events; a hidden text input brings up a phone's keyboard while a text field has
// focus. Sound goes out through WebAudio once the page has been touched. The frame loop is
// the browser's (emscripten_set_main_loop). Null and `error` set when it cannot draw.
std::unique_ptr<Platform> CreateWebPlatform(const WebPlatformOptions& options, std::string* error);

}  // namespace engine

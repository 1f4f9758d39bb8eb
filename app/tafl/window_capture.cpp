/*
 * Drives the engine's frames from its own loop until the time is up or the engine stops, then
 * saves the last picture.
 */
#include "app/tafl/window_capture.h"

#include <chrono>
#include <iostream>

#include "engine/core/engine.h"
#include "engine/gfx/texture.h"

int RunAndCaptureWindow(engine::Engine& engine, double seconds, const std::string& file) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (engine.Running() && std::chrono::steady_clock::now() < end)
        engine.Frame();
    const std::shared_ptr<engine::Texture> frame = engine.CaptureScreen();
    // Asked for before the file is written, so the engine quits whether or not writing succeeds.
    engine.Quit();
    // Stands as the reason when there is no frame, since WritePng is then not called.
    std::string error = "nothing was drawn";
    if (frame == nullptr || !frame->WritePng(file, &error)) {
        std::cerr << "error: cannot write " << file << ": " << error << '\n';
        return 1;
    }
    std::cout << "wrote " << file << '\n';
    return 0;
}

// Opens a real window (under xvfb-run in CTest), draws a few frames and quits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/gfx/texture.h"
#include "engine/platform/sdl/sdl_events.h"
#include "engine/platform/sdl/sdl_platform.h"

namespace engine {
namespace {

TEST(EngineSdlWindow, OpensDrawsAFewFramesAndQuits) {
    // With neither an X11 nor a Wayland display named there is nowhere to open a window, so the
    // test is skipped rather than failed.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        GTEST_SKIP() << "no display: install xvfb (xvfb-run) and re-run CMake to run this test";
    }
    SdlWindowOptions options;
    options.title = "engine smoke";
    options.size = {160, 120};
    options.vsync = false;
    std::string error;
    auto platform = CreateSdlWindowPlatform(options, &error);
    ASSERT_TRUE(platform) << error;
    const Vec2i screen = platform->ScreenSize();
    EXPECT_GT(screen.x, 0);
    EXPECT_GT(screen.y, 0);

    // 2400 samples at 48000 per second last 0.05 seconds, enough to start the mixer with a real
    // clip.
    auto beep = AudioClip::FromSamples("beep", std::vector<float>(2400, 0.1f), 1, 48000);
    platform->Mixer().Play(beep, "", 1, false);

    DrawList list;
    // The view reaches one unit up and down from the origin, so the square of 10 units each way
    // covers the whole window and its centre pixel must be red whatever the size.
    list.view = {{0, 0}, 1};
    DrawItem red;
    red.color = {1, 0, 0, 1};
    red.corners[0] = {-10, -10};
    red.corners[1] = {10, -10};
    red.corners[2] = {10, 10};
    red.corners[3] = {-10, 10};
    list.world = {red};
    std::vector<InputEvent> events;
    for (int frame = 0; frame < 5; ++frame) {
        platform->PollEvents(events);
        platform->Present(list);
    }
    auto shot = platform->CaptureScreen();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Size(), screen);
    EXPECT_EQ(shot->GetPixel(screen.x / 2, screen.y / 2), Color::FromRgba8(255, 0, 0));

    // The quit goes through SDL's own queue, so it takes the same path as a real one.
    // SDL_PushEvent returns 1 when the event was queued and 0 when a filter dropped it.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    events.clear();
    platform->PollEvents(events);
    bool quit_seen = false;
    // The window system may add events of its own, so the quit is searched for rather than
    // expected first.
    for (const InputEvent& e : events) {
        quit_seen = quit_seen || e.kind == InputEvent::Kind::Quit;
    }
    EXPECT_TRUE(quit_seen);
    // Closing the window inside the test makes the shutdown part of what is tested.
    platform.reset();
}

// Drawing on the CPU (as under Xvfb), frames that change only parts of the window still leave
// in its surface, the pixels the display shows, each frame whole.
TEST(EngineSdlWindow, PartlyChangedFramesReachTheWindowWhole) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        GTEST_SKIP() << "no display";
    }
    SdlWindowOptions options;
    options.size = {160, 120};
    options.vsync = false;
    options.force_software = true;
    options.audio = false;
    std::string error;
    auto platform = CreateSdlWindowPlatform(options, &error);
    ASSERT_TRUE(platform) << error;
    const Vec2i screen = platform->ScreenSize();
    // SDL counts window IDs from 1 when its video subsystem starts, so this relies on the
    // platform's window being the first one opened since then.
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    DrawList list;
    list.clear = Color::FromRgba8(0, 0, 80);
    list.overlay.resize(2);
    for (int frame = 0; frame < 12; ++frame) {
        // A red square walking right, a green one that only changes colour now and then.
        const float x = 10.0f + 7 * frame;
        const Vec2 red[4] = {{x, 50}, {x + 20, 50}, {x + 20, 30}, {x, 30}};
        const Vec2 green[4] = {{100, 110}, {130, 110}, {130, 80}, {100, 80}};
        std::copy(red, red + 4, list.overlay[0].corners);
        std::copy(green, green + 4, list.overlay[1].corners);
        list.overlay[0].color = Color::FromRgba8(255, 0, 0);
        // Integer division gives green 50, 130 and 210, changing at frames 4 and 8; in the frames
        // between, only the red square moves.
        list.overlay[1].color = Color::FromRgba8(0, static_cast<uint8_t>(frame / 4 * 80 + 50), 0);
        std::vector<InputEvent> events;
        platform->PollEvents(events);
        platform->Present(list);
        const auto shot = platform->CaptureScreen();
        // Fetched anew each frame, because SDL replaces the surface when the window changes size.
        SDL_Surface* shown = SDL_GetWindowSurface(window);
        ASSERT_TRUE(shot && shown);
        ASSERT_EQ(SDL_LockSurface(shown), 0);
        int differing = 0;
        for (int py = 0; py < screen.y; ++py) {
            for (int px = 0; px < screen.x; ++px) {
                // Rows are `pitch` bytes apart, which may be more than the width times the bytes
                // per pixel.
                const auto* row = static_cast<const Uint8*>(shown->pixels) + py * shown->pitch;
                Uint32 pixel = 0;
                // The display decides the pixel format, so only as many bytes as one pixel takes
                // are copied, and SDL_GetRGB unpacks them by that format.
                std::memcpy(&pixel, row + px * shown->format->BytesPerPixel,
                            shown->format->BytesPerPixel);
                Uint8 r = 0, g = 0, b = 0;
                SDL_GetRGB(pixel, shown->format, &r, &g, &b);
                // The surface starts at the top and the capture at the bottom: with 120 rows, py 0
                // is compared with row 119.
                const Color want = shot->GetPixel(px, screen.y - 1 - py);
                // The surface's colour is taken as opaque, so the capture's alpha is set to 1 and
                // only red, green and blue count. Differences are summed to give one message per
                // frame instead of one per pixel.
                differing += Color::FromRgba8(r, g, b) != Color{want.r, want.g, want.b, 1};
            }
        }
        SDL_UnlockSurface(shown);
        EXPECT_EQ(differing, 0) << "frame " << frame;
    }
}

}  // namespace
}  // namespace engine

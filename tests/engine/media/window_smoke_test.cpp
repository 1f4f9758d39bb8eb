// Opens a real window (under xvfb-run in CTest), draws a few frames and quits.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/audio_mixer.h"
#include "engine/gfx/texture.h"
#include "engine/platform/sdl/sdl_events.h"
#include "engine/platform/sdl/sdl_platform.h"

namespace engine {
namespace {

TEST(EngineSdlWindow, OpensDrawsAFewFramesAndQuits) {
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

    auto beep = AudioClip::FromSamples("beep", std::vector<float>(2400, 0.1f), 1, 48000);
    platform->Mixer().Play(beep, "", 1, false);

    DrawList list;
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

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    events.clear();
    platform->PollEvents(events);
    bool quit_seen = false;
    for (const InputEvent& e : events) {
        quit_seen = quit_seen || e.kind == InputEvent::Kind::Quit;
    }
    EXPECT_TRUE(quit_seen);
    platform.reset();
}

}  // namespace
}  // namespace engine

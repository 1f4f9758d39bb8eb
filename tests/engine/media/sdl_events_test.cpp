// Event translation of the SDL backends. SDL types come in through the backend's own header.
#include "engine/platform/sdl/sdl_events.h"

#include <gtest/gtest.h>

#include <cstring>

namespace engine {
namespace {

using Kind = InputEvent::Kind;

// Translates one event into a fresh vector, so the size of the result is the number of input
// events that single SDL event gave.
std::vector<InputEvent> Translate(const SDL_Event& e, Vec2 scale = {1, 1},
                                  Vec2i screen = {800, 600}) {
    std::vector<InputEvent> out;
    TranslateSdlEvent(e, scale, screen, out);
    return out;
}

// A `which` of 0 stands for an ordinary mouse here; clicks that SDL makes from touches carry
// SDL_TOUCH_MOUSEID instead.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(EngineSdl, MouseIsPointerZeroInPixels) {
    // The click comes in window points; times the scale of 2, (10, 20) becomes pixel (20, 40).
    const auto down = Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), {2, 2});
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].kind, Kind::PointerDown);
    EXPECT_EQ(down[0].pointer_id, 0);
    EXPECT_FALSE(down[0].is_touch);
    EXPECT_EQ(down[0].position, (Vec2{20, 40}));
    EXPECT_EQ(Translate(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 2))[0].kind, Kind::PointerUp);
    EXPECT_TRUE(Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 2)).empty());
    // A mouse click that SDL made up from a touch would report the touch twice.
    EXPECT_TRUE(
        Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 2, SDL_TOUCH_MOUSEID)).empty());
}

TEST(EngineSdl, FingerIsItsIdPlusOneInPixels) {
    const struct {
        Uint32 type;
        Kind kind;
    } cases[] = {{SDL_FINGERDOWN, Kind::PointerDown},
                 {SDL_FINGERMOTION, Kind::PointerMove},
                 {SDL_FINGERUP, Kind::PointerUp}};
    for (const auto& c : cases) {
        // SDL gives finger positions as fractions of the window, so they are multiplied by the
        // screen size: 0.25 * 400 and 0.5 * 200 both come to 100.
        const auto out = Translate(Finger(c.type, 0, 0.25f, 0.5f), {1, 1}, {400, 200});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, c.kind);
        EXPECT_EQ(out[0].pointer_id, 1);
        EXPECT_TRUE(out[0].is_touch);
        EXPECT_EQ(out[0].position, (Vec2{100, 100}));
    }
    // Finger IDs may start at 0, so the shift by one keeps pointer 0 for the mouse.
    EXPECT_EQ(Translate(Finger(SDL_FINGERDOWN, 41, 0, 0))[0].pointer_id, 42);
}

TEST(EngineSdl, KeysTextWheelResizeAndQuit) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_i;
    ASSERT_EQ(Translate(key).size(), 1u);
    EXPECT_EQ(Translate(key)[0].key, 'i');
    // Auto-repeat of a held key gives no event, so one press is reported once.
    key.key.repeat = 1;
    EXPECT_TRUE(Translate(key).empty());

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // One character of two UTF-8 bytes; both must arrive unchanged.
    std::strcpy(text.text.text, "\xC3\xA9");
    EXPECT_EQ(Translate(text)[0].text, "\xC3\xA9");

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.5f;
    // A flipped wheel reports its sign reversed, and the translator turns it back: 1.5 becomes
    // -1.5.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    EXPECT_FLOAT_EQ(Translate(wheel)[0].wheel, -1.5f);

    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 300;
    resize.window.data2 = 200;
    // The new size travels in `position`, turned from points into pixels: 300 x 200 at scale 2 is
    // 600 x 400.
    const auto r = Translate(resize, {2, 2});
    EXPECT_EQ(r[0].kind, Kind::Resize);
    EXPECT_EQ(r[0].position, (Vec2{600, 400}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(Translate(quit)[0].kind, Kind::Quit);
}

}  // namespace
}  // namespace engine

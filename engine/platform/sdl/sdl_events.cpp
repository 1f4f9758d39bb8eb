/*
 * Sorts each SDL event by type and appends at most one InputEvent to `out`. Nothing is cleared
 * there, so a caller can gather a whole queue's events in order, and an event of no interest
 * leaves the list as it was. The helpers keep no state between calls; the wheel alone also asks
 * SDL for something outside the event, the mouse position.
 */
#include "engine/platform/sdl/sdl_events.h"

namespace engine {

namespace {

InputEvent Pointer(InputEvent::Kind kind, int64_t id, bool touch, Vec2 position) {
    InputEvent e;
    e.kind = kind;
    e.pointer_id = id;
    e.is_touch = touch;
    e.position = position;
    return e;
}

Vec2 Scaled(int x, int y, Vec2 scale) {
    return {static_cast<float>(x) * scale.x, static_cast<float>(y) * scale.y};
}

void TranslateMouse(const SDL_Event& ev, Vec2 scale, std::vector<InputEvent>& out) {
    using Kind = InputEvent::Kind;
    if (ev.type == SDL_MOUSEMOTION) {
        if (ev.motion.which != SDL_TOUCH_MOUSEID) {
            out.push_back(
                Pointer(Kind::PointerMove, 0, false, Scaled(ev.motion.x, ev.motion.y, scale)));
        }
        return;
    }
    // SDL_Event is a union: `button` may be read here only because motion has returned above and
    // the dispatcher sends nothing but button events besides.
    const SDL_MouseButtonEvent& b = ev.button;
    if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) {
        return;
    }
    const Kind kind = ev.type == SDL_MOUSEBUTTONDOWN ? Kind::PointerDown : Kind::PointerUp;
    out.push_back(Pointer(kind, 0, false, Scaled(b.x, b.y, scale)));
}

void TranslateFinger(const SDL_TouchFingerEvent& f, Uint32 type, Vec2i screen,
                     std::vector<InputEvent>& out) {
    using Kind = InputEvent::Kind;
    const Kind kind = type == SDL_FINGERDOWN ? Kind::PointerDown
                      : type == SDL_FINGERUP ? Kind::PointerUp
                                             : Kind::PointerMove;
    // A finger at 0.5, 0.25 on a screen of 800 by 600 lands at 400, 150.
    const Vec2 position{f.x * static_cast<float>(screen.x), f.y * static_cast<float>(screen.y)};
    // The added 1 keeps finger 0 from sharing an id with the mouse.
    out.push_back(Pointer(kind, static_cast<int64_t>(f.fingerId) + 1, true, position));
}

void TranslateWheel(const SDL_MouseWheelEvent& w, Vec2 scale, std::vector<InputEvent>& out) {
    if (w.which == SDL_TOUCH_MOUSEID) {
        return;
    }
    InputEvent e;
    e.kind = InputEvent::Kind::Wheel;
    // With a flipped direction SDL reports the opposite sign, so -1.5 becomes 1.5 and one sign
    // means the same turn on every setup. preciseY keeps the fractions of smooth scrolling.
    e.wheel = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -w.preciseY : w.preciseY;
    int x = 0;
    int y = 0;
    // This is SDL's mouse state at the time of the call, in window points, so it can be newer than
    // a wheel event that waited in the queue.
    SDL_GetMouseState(&x, &y);
    e.position = Scaled(x, y, scale);
    out.push_back(e);
}

void TranslateWindow(const SDL_WindowEvent& w, Vec2 scale, std::vector<InputEvent>& out) {
    if (w.event != SDL_WINDOWEVENT_SIZE_CHANGED) {
        return;
    }
    InputEvent e;
    e.kind = InputEvent::Kind::Resize;
    // The new width and height travel in `position`: 800 by 600 points at scale 2 give 1600 by
    // 1200.
    e.position = Scaled(w.data1, w.data2, scale);
    out.push_back(e);
}

}  // namespace

void TranslateSdlEvent(const SDL_Event& event, Vec2 pixels_per_point, Vec2i screen,
                       std::vector<InputEvent>& out) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            TranslateMouse(event, pixels_per_point, out);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            TranslateFinger(event.tfinger, event.type, screen, out);
            break;
        case SDL_MOUSEWHEEL:
            TranslateWheel(event.wheel, pixels_per_point, out);
            break;
        case SDL_KEYDOWN:
            // A held key gives one KeyDown; its repeated characters still arrive through
            // SDL_TEXTINPUT.
            if (!event.key.repeat) {
                InputEvent e;
                e.kind = InputEvent::Kind::KeyDown;
                e.key = event.key.keysym.sym;
                // KMOD_GUI is the Command key on a Mac, so shortcuts there count as ctrl too.
                e.ctrl = (event.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
                out.push_back(e);
            }
            break;
        case SDL_TEXTINPUT: {
            InputEvent e;
            e.kind = InputEvent::Kind::Text;
            e.text = event.text.text;
            out.push_back(e);
            break;
        }
        case SDL_WINDOWEVENT:
            TranslateWindow(event.window, pixels_per_point, out);
            break;
        case SDL_QUIT: {
            InputEvent e;
            e.kind = InputEvent::Kind::Quit;
            out.push_back(e);
            break;
        }
        default:
            break;
    }
}

}  // namespace engine

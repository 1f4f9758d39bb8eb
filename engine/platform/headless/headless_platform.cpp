/*
 * Keeps a backend's input and output in memory. The input methods each build an InputEvent and
 * queue it through Push; PollEvents then hands the whole queue over in order of arrival.
 */
#include "engine/platform/headless/headless_platform.h"

#include <cmath>

namespace engine {

HeadlessPlatform::HeadlessPlatform(Vec2i screen, int sample_rate)
    : screen_(screen), mixer_(sample_rate) {}

void HeadlessPlatform::PollEvents(std::vector<InputEvent>& out) {
    for (InputEvent& e : pending_) {
        out.push_back(std::move(e));
    }
    // Moving the events out leaves their emptied shells in the vector, and without this the next
    // poll would deliver those again.
    pending_.clear();
}

void HeadlessPlatform::Present(const DrawList& list) {
    last_ = list;
    ++presents_;
}

namespace {
InputEvent PointerEvent(InputEvent::Kind kind, Vec2 p, int64_t id, bool touch) {
    InputEvent e;
    e.kind = kind;
    e.position = p;
    e.pointer_id = id;
    e.is_touch = touch;
    return e;
}
}  // namespace

void HeadlessPlatform::PointerDown(Vec2 p, int64_t id, bool touch) {
    Push(PointerEvent(InputEvent::Kind::PointerDown, p, id, touch));
}

void HeadlessPlatform::PointerMove(Vec2 p, int64_t id, bool touch) {
    Push(PointerEvent(InputEvent::Kind::PointerMove, p, id, touch));
}

void HeadlessPlatform::PointerUp(Vec2 p, int64_t id, bool touch) {
    Push(PointerEvent(InputEvent::Kind::PointerUp, p, id, touch));
}

void HeadlessPlatform::Wheel(float delta) {
    InputEvent e;
    e.kind = InputEvent::Kind::Wheel;
    e.wheel = delta;
    Push(e);
}

void HeadlessPlatform::Key(int32_t key, bool ctrl) {
    InputEvent e;
    e.kind = InputEvent::Kind::KeyDown;
    e.key = key;
    e.ctrl = ctrl;
    Push(e);
}

void HeadlessPlatform::Type(const std::string& text) {
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.text = text;
    Push(e);
}

void HeadlessPlatform::Resize(Vec2i screen) {
    // Set at once, so ScreenSize gives the new size even before the event is polled.
    screen_ = screen;
    InputEvent e;
    e.kind = InputEvent::Kind::Resize;
    e.position = {static_cast<float>(screen.x), static_cast<float>(screen.y)};
    Push(e);
}

std::vector<float> HeadlessPlatform::MixFor(double seconds) {
    // Rounded to the nearest frame, since the product can fall just below a whole number. At 48000
    // samples a second, 1/60 s gives 800 frames and so 1600 floats.
    const auto frames = static_cast<size_t>(std::lround(seconds * mixer_.SampleRate()));
    std::vector<float> out(frames * 2);
    mixer_.Mix(out.data(), frames);
    return out;
}

}  // namespace engine

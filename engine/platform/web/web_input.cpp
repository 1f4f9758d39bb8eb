/*
 * Turns the page's touch, mouse, wheel and keydown events into InputEvents. The constructor
 * registers static callbacks with `this` as their user data; each converts its event with the
 * dom_input functions and appends to pending_, and its return value tells the browser whether to
 * prevent the default action. Drain then adds what the hidden text input has queued and hands the
 * batch over, so events wait here until it is called.
 */
#include "engine/platform/web/web_input.h"

#include <cstdlib>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/core/keys.h"
#include "engine/platform/web/dom_input.h"

namespace engine {

namespace {

using Kind = InputEvent::Kind;

// The hidden input a phone types into (see web_platform.js): one entry at a time, "t" and the
// text typed, or "k" and a key code (Backspace, Return). Returns its length, 0 when none.
EM_JS(int, tafl_soft_key_take, (char* out, int size), {
    var q = Module.taflSoftKeys;
    if (!q || q.length == 0)
        return 0;
    return stringToUTF8(q.shift(), out, size);
});

EM_JS(void, tafl_soft_keyboard, (int shown), {
    if (Module.taflSoftKeyboard)
        Module.taflSoftKeyboard(shown != 0);
});

// Read again for each event, since zooming the page or moving it to another screen changes the
// ratio.
double PixelRatio() {
    return emscripten_get_device_pixel_ratio();
}

}  // namespace

// The callbacks keep `this`, so the object has to stay at one address until the destructor takes
// them off.
WebInput::WebInput(std::string canvas) : canvas_(std::move(canvas)) {
    const char* c = canvas_.c_str();
    emscripten_set_touchstart_callback(c, this, true, &WebInput::OnTouch);
    emscripten_set_touchmove_callback(c, this, true, &WebInput::OnTouch);
    emscripten_set_touchend_callback(c, this, true, &WebInput::OnTouch);
    emscripten_set_touchcancel_callback(c, this, true, &WebInput::OnTouch);
    emscripten_set_mousedown_callback(c, this, true, &WebInput::OnMouse);
    emscripten_set_mousemove_callback(c, this, true, &WebInput::OnMouse);
    emscripten_set_mouseup_callback(c, this, true, &WebInput::OnMouse);
    emscripten_set_wheel_callback(c, this, true, &WebInput::OnWheel);
    // Keys are listened for on the window, because a canvas gets key events only while it has the
    // page's focus.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebInput::OnKey);
}

// A null callback removes the handler for that target and event; a handler left behind would be
// called with a dangling `self`.
WebInput::~WebInput() {
    const char* c = canvas_.c_str();
    emscripten_set_touchstart_callback(c, nullptr, true, nullptr);
    emscripten_set_touchmove_callback(c, nullptr, true, nullptr);
    emscripten_set_touchend_callback(c, nullptr, true, nullptr);
    emscripten_set_touchcancel_callback(c, nullptr, true, nullptr);
    emscripten_set_mousedown_callback(c, nullptr, true, nullptr);
    emscripten_set_mousemove_callback(c, nullptr, true, nullptr);
    emscripten_set_mouseup_callback(c, nullptr, true, nullptr);
    emscripten_set_wheel_callback(c, nullptr, true, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
}

void WebInput::Drain(std::vector<InputEvent>& out) {
    // Soft keyboard entries are fetched only now, so they follow every DOM event gathered since
    // the last call.
    TakeSoftKeyboard();
    out.insert(out.end(), std::make_move_iterator(pending_.begin()),
               std::make_move_iterator(pending_.end()));
    pending_.clear();
}

void WebInput::WantText(bool wanted) {
    // Only a change reaches the page, so the same wish may be repeated every frame.
    if (wanted != text_wanted_) {
        text_wanted_ = wanted;
        tafl_soft_keyboard(wanted ? 1 : 0);
    }
}

void WebInput::TakeSoftKeyboard() {
    char entry[256];
    // Empties the page's queue: "tab" becomes a Text event with "ab", "k13" a KeyDown with key 13.
    // An entry has room for 255 bytes, marker included, and the closing null.
    while (tafl_soft_key_take(entry, sizeof entry) > 0) {
        InputEvent e;
        if (entry[0] == 't') {
            e.kind = Kind::Text;
            e.text = entry + 1;
        } else {
            e.kind = Kind::KeyDown;
            e.key = std::atoi(entry + 1);
        }
        pending_.push_back(std::move(e));
    }
}

// Each finger that changed. Taken (default prevented), so the page neither scrolls nor zooms
// and no mouse events are made up from the touch.
int WebInput::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto& input = *static_cast<WebInput*>(self);
    // A cancelled touch counts as a release too, so its pointer does not stay down.
    const Kind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? Kind::PointerDown
                      : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? Kind::PointerMove
                                                           : Kind::PointerUp;
    const double ratio = PixelRatio();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that rest on the screen; without this check they would
        // repeat the kind of another finger's event.
        if (t.isChanged) {
            const Vec2 css{static_cast<float>(t.targetX), static_cast<float>(t.targetY)};
            input.pending_.push_back(PointerFromDom(kind, true, t.identifier, css, ratio));
        }
    }
    return 1;
}

// The left button, and every move (the hover position).
int WebInput::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto& input = *static_cast<WebInput*>(self);
    const Kind kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? Kind::PointerDown
                      : type == EMSCRIPTEN_EVENT_MOUSEUP ? Kind::PointerUp
                                                         : Kind::PointerMove;
    if (kind != Kind::PointerMove && e->button != 0) {
        return 0;
    }
    const Vec2 css{static_cast<float>(e->targetX), static_cast<float>(e->targetY)};
    input.pending_.push_back(PointerFromDom(kind, false, 0, css, PixelRatio()));
    return 1;
}

int WebInput::OnWheel(int, const EmscriptenWheelEvent* e, void* self) {
    auto& input = *static_cast<WebInput*>(self);
    const Vec2 css{static_cast<float>(e->mouse.targetX), static_cast<float>(e->mouse.targetY)};
    InputEvent w = PointerFromDom(Kind::Wheel, false, 0, css, PixelRatio());
    w.wheel = WheelFromDom(e->deltaY, static_cast<int>(e->deltaMode));
    input.pending_.push_back(w);
    return 1;
}

// Keys the game knows and typed characters are taken, so that a character is not typed into
// the hidden input as well; the browser keeps its own shortcuts (Ctrl+R, F5).
int WebInput::OnKey(int, const EmscriptenKeyboardEvent* e, void* self) {
    auto& input = *static_cast<WebInput*>(self);
    const bool shortcut = e->ctrlKey || e->metaKey || e->altKey;
    const int32_t key = KeyFromDom(e->key, e->code);
    const std::string text = TextFromDom(e->key, shortcut);
    // A held key gives one KeyDown, while its Text below comes again with each repeat.
    if (key != 0 && !e->repeat) {
        InputEvent k;
        k.kind = Kind::KeyDown;
        k.key = key;
        k.ctrl = e->ctrlKey || e->metaKey;  // as the window's keys: Ctrl or the command key
        input.pending_.push_back(k);
    }
    if (!text.empty()) {
        InputEvent t;
        t.kind = Kind::Text;
        t.text = text;
        input.pending_.push_back(t);
    }
    const bool function_key =
        key >= (keys::kNotCharacter | 58) && key <= (keys::kNotCharacter | 69);
    // Ctrl+R queues a KeyDown with ctrl set, types nothing and returns 0, so the browser still
    // reloads; a plain "a" returns 1, on repeats too.
    return key != 0 && !shortcut && !function_key ? 1 : 0;
}

}  // namespace engine

#pragma once

#include <string>
#include <vector>

#include "engine/platform/input_event.h"

struct EmscriptenTouchEvent;
struct EmscriptenMouseEvent;
struct EmscriptenWheelEvent;
struct EmscriptenKeyboardEvent;

namespace engine {

// The page's touch, mouse, wheel and key events, gathered between frames as our InputEvents
// (canvas pixels). Text a phone's keyboard types into the hidden text input arrives here too.
// Browser only; the callbacks run on the main thread, as the frames do.
class WebInput {
  public:
    explicit WebInput(std::string canvas);
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // Moves the events gathered since the last call to the end of `out`.
    void Drain(std::vector<InputEvent>& out);
    // Shows or hides the phone's keyboard (focuses the hidden input or lets it go).
    void WantText(bool wanted);

  private:
    static int OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static int OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static int OnWheel(int type, const EmscriptenWheelEvent* e, void* self);
    static int OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
    void TakeSoftKeyboard();

    std::string canvas_;
    std::vector<InputEvent> pending_;
    bool text_wanted_ = false;
};

}  // namespace engine

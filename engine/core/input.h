#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/input_event.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int64_t id = 0;
    Vec2 position;  // screen pixels
    Vec2 delta;     // movement this frame
    TouchPhase phase = TouchPhase::Began;
};

// One pressed pointer (the mouse's button or a finger) as seen during this frame.
struct PointerState {
    int64_t id = 0;
    bool is_touch = false;
    Vec2 position;
    Vec2 delta;
    bool down_this_frame = false;
    bool up_this_frame = false;
    // Set when the UI took the press: the world does not see it.
    bool consumed = false;
};

// Input for one frame, built from the platform's events at the start of the frame. The primary
// pointer is the earliest pointer still pressed (the mouse, or the first finger); a press and
// release within one frame counts as both down and up.
class InputState {
  public:
    void BeginFrame();
    void Apply(const InputEvent& event);

    bool PointerDown() const;
    bool PointerHeld() const;
    bool PointerUp() const;
    Vec2 PointerPosition() const;
    // The primary press is new this frame and no UI control took it.
    bool PointerDownOnWorld() const { return PointerDown() && !PrimaryConsumed(); }
    bool PointerHeldOnWorld() const { return PointerHeld() && !PrimaryConsumed(); }
    bool PrimaryConsumed() const;
    void Consume(int64_t pointer_id);

    // Fingers only (the mouse is not a touch), including ones lifted this frame.
    std::vector<Touch> Touches() const;
    int TouchCount() const;
    float WheelDelta() const { return wheel_; }
    // The key went down this frame and no control took it.
    bool KeyDown(int32_t key) const;
    // The key went down this frame with Ctrl (or the command key) held, and no control took it.
    bool KeyDownWithCtrl(int32_t key) const;
    // Every key that went down this frame, taken or not.
    const std::vector<int32_t>& KeysDown() const { return keys_; }
    // A control (a focused text field) took the key: the game's shortcuts do not see it.
    void ConsumeKey(int32_t key);
    bool KeyConsumed(int32_t key) const;
    // Text typed this frame; empty once a control took it.
    const std::string& Text() const { return text_; }
    void ConsumeText() { text_.clear(); }
    // A focused control takes typed text this frame: a phone shows its keyboard for it.
    void WantText() { text_wanted_ = true; }
    bool TextWanted() const { return text_wanted_; }
    bool QuitRequested() const { return quit_; }

    const std::vector<PointerState>& Pointers() const { return pointers_; }

  private:
    PointerState* FindPointer(int64_t id);
    const PointerState* Primary() const;

    std::vector<PointerState> pointers_;
    Vec2 hover_;  // last known mouse position, for a released mouse
    float wheel_ = 0;
    std::vector<int32_t> keys_;
    std::vector<int32_t> ctrl_keys_;
    std::vector<int32_t> consumed_keys_;
    std::string text_;
    bool text_wanted_ = false;
    bool quit_ = false;
};

// The active engine's input for game code: Input::PointerDown(), Input::PointerDownOnWorld()...
class Input {
  public:
    static const InputState& State();
    static bool PointerDown() { return State().PointerDown(); }
    static bool PointerHeld() { return State().PointerHeld(); }
    static bool PointerUp() { return State().PointerUp(); }
    static Vec2 PointerPosition() { return State().PointerPosition(); }
    static bool PointerDownOnWorld() { return State().PointerDownOnWorld(); }
    static bool PointerHeldOnWorld() { return State().PointerHeldOnWorld(); }
    static std::vector<Touch> Touches() { return State().Touches(); }
    static int TouchCount() { return State().TouchCount(); }
    static float WheelDelta() { return State().WheelDelta(); }
    static bool KeyDown(int32_t key) { return State().KeyDown(key); }
    static bool KeyDownWithCtrl(int32_t key) { return State().KeyDownWithCtrl(key); }
    static const std::string& Text() { return State().Text(); }
};

}  // namespace engine

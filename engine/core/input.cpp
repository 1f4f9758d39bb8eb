/*
 * Turns a stream of platform events into one frame's view of pointers, keys, wheel and text.
 * BeginFrame must run before the frame's events are applied: it drops what lasted for one frame
 * and keeps the pointers still held. Apply then updates the pointer list and key lists, and the
 * queries read them. Controls mark pointers and keys as consumed during the frame, so the order in
 * which consumers and readers run decides who sees a press.
 */
#include "engine/core/input.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

void InputState::BeginFrame() {
    // A lifted pointer stays listed through the frame of its release so that PointerUp and Touches
    // can report it, and goes here.
    pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(),
                                   [](const PointerState& p) { return p.up_this_frame; }),
                    pointers_.end());
    // The consumed mark is not reset: a press that was taken stays taken until the pointer is
    // lifted.
    for (PointerState& p : pointers_) {
        p.down_this_frame = false;
        p.delta = {};
    }
    wheel_ = 0;
    keys_.clear();
    ctrl_keys_.clear();
    consumed_keys_.clear();
    text_.clear();
    text_wanted_ = false;
}

PointerState* InputState::FindPointer(int64_t id) {
    for (PointerState& p : pointers_) {
        // Lifted pointers are passed over, so a second press with the same id in one frame gets an
        // entry of its own.
        if (p.id == id && !p.up_this_frame) {
            return &p;
        }
    }
    return nullptr;
}

void InputState::Apply(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    switch (event.kind) {
        case Kind::PointerDown: {
            if (FindPointer(event.pointer_id) != nullptr) {
                break;  // a repeated down of a held pointer
            }
            PointerState p;
            p.id = event.pointer_id;
            p.is_touch = event.is_touch;
            p.position = event.position;
            p.down_this_frame = true;
            pointers_.push_back(p);
            break;
        }
        case Kind::PointerMove:
            if (PointerState* p = FindPointer(event.pointer_id)) {
                // Several moves in one frame add up: x going from 10 to 13 and then to 18 gives a
                // delta of 3 + 5 = 8.
                p->delta = p->delta + (event.position - p->position);
                p->position = event.position;
            }
            break;
        case Kind::PointerUp:
            if (PointerState* p = FindPointer(event.pointer_id)) {
                p->delta = p->delta + (event.position - p->position);
                p->position = event.position;
                p->up_this_frame = true;
            }
            break;
        case Kind::Wheel:
            wheel_ += event.wheel;
            break;
        case Kind::KeyDown:
            keys_.push_back(event.key);
            if (event.ctrl)
                ctrl_keys_.push_back(event.key);
            break;
        case Kind::Text:
            text_ += event.text;
            break;
        case Kind::Quit:
            // BeginFrame leaves this set, so a quit request is still seen in later frames.
            quit_ = true;
            break;
        case Kind::Resize:
            break;
    }
    // What passes is a pointer event that is not a touch, so a finger never moves the hover
    // position.
    if (!event.is_touch && event.kind != Kind::Wheel && event.kind != Kind::KeyDown &&
        event.kind != Kind::Text && event.kind != Kind::Quit && event.kind != Kind::Resize) {
        hover_ = event.position;
    }
}

const PointerState* InputState::Primary() const {
    // New pointers go to the back and removal keeps the order, so the front one is the earliest.
    // One lifted this frame stays primary until the next BeginFrame.
    return pointers_.empty() ? nullptr : &pointers_.front();
}

bool InputState::PointerDown() const {
    const PointerState* p = Primary();
    return p != nullptr && p->down_this_frame;
}

bool InputState::PointerHeld() const {
    const PointerState* p = Primary();
    return p != nullptr && !p->up_this_frame;
}

bool InputState::PointerUp() const {
    const PointerState* p = Primary();
    return p != nullptr && p->up_this_frame;
}

Vec2 InputState::PointerPosition() const {
    const PointerState* p = Primary();
    // With no pointer pressed or just lifted, the last mouse position stands in, or (0, 0) before
    // any mouse event.
    return p != nullptr ? p->position : hover_;
}

bool InputState::PrimaryConsumed() const {
    const PointerState* p = Primary();
    return p != nullptr && p->consumed;
}

void InputState::Consume(int64_t pointer_id) {
    for (PointerState& p : pointers_) {
        if (p.id == pointer_id) {
            p.consumed = true;
        }
    }
}

std::vector<Touch> InputState::Touches() const {
    std::vector<Touch> out;
    for (const PointerState& p : pointers_) {
        if (!p.is_touch) {
            continue;
        }
        Touch t;
        t.id = p.id;
        t.position = p.position;
        t.delta = p.delta;
        // The order matters: a finger that lands and moves in the same frame is Began, and one
        // that moves and lifts is Ended, not Moved.
        if (p.down_this_frame) {
            t.phase = TouchPhase::Began;
        } else if (p.up_this_frame) {
            t.phase = TouchPhase::Ended;
        } else if (p.delta.x != 0 || p.delta.y != 0) {
            t.phase = TouchPhase::Moved;
        } else {
            t.phase = TouchPhase::Stationary;
        }
        out.push_back(t);
    }
    return out;
}

int InputState::TouchCount() const {
    return static_cast<int>(std::count_if(pointers_.begin(), pointers_.end(),
                                          [](const PointerState& p) { return p.is_touch; }));
}

bool InputState::KeyDownWithCtrl(int32_t key) const {
    // A key pressed with Ctrl is also in keys_, so KeyDown answers true for it as well.
    return std::find(ctrl_keys_.begin(), ctrl_keys_.end(), key) != ctrl_keys_.end() &&
           !KeyConsumed(key);
}

bool InputState::KeyDown(int32_t key) const {
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end() && !KeyConsumed(key);
}

void InputState::ConsumeKey(int32_t key) {
    // Keeps each key in the list once, however many controls take it.
    if (!KeyConsumed(key)) {
        consumed_keys_.push_back(key);
    }
}

bool InputState::KeyConsumed(int32_t key) const {
    return std::find(consumed_keys_.begin(), consumed_keys_.end(), key) != consumed_keys_.end();
}

const InputState& Input::State() {
    return Engine::Active().GetInput();
}

}  // namespace engine

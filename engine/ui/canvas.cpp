/*
 * Lays out the controls below a canvas object, then routes pointers, text and keys to them and
 * draws them. HandleInput and DrawOverlay both start with LayoutAll, which rebuilds ordered_ from
 * back to front: drawing walks it forwards, hit testing backwards. A press is remembered per
 * pointer id, so that later drags and the release reach the same control. The pressed, focused and
 * popup controls are held as Refs, since handlers may change the scene between uses.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/ui/ui_painter.h"

namespace engine {

float Canvas::ScaleFactor(Vec2i screen) const {
    if (screen.x <= 0 || screen.y <= 0 || reference_resolution.x <= 0 ||
        reference_resolution.y <= 0) {
        return 1;
    }
    // Blending the logarithms makes the mix geometric: a 2160x1920 screen against 1080x1920 at
    // match 0.5 gives logs 1 and 0, blended 0.5, so a scale of about 1.41.
    const float log_w = std::log2(static_cast<float>(screen.x) / reference_resolution.x);
    const float log_h = std::log2(static_cast<float>(screen.y) / reference_resolution.y);
    return std::exp2(log_w + (log_h - log_w) * match);
}

Rect Canvas::CanvasRect(Vec2i screen) const {
    const float s = ScaleFactor(screen);
    return {0, 0, static_cast<float>(screen.x) / s, static_cast<float>(screen.y) / s};
}

void Canvas::OnEnable() {
    GetScene().Overlays().Add(this);
}

void Canvas::OnDisable() {
    GetScene().Overlays().Remove(this);
    // Presses under way are forgotten, so their release does not reach a control if the canvas is
    // enabled again.
    pressed_.clear();
}

void Canvas::ClearPopup(const Control* popup) {
    // A list that closes late must not clear another one opened since.
    if (popup_.Get() == popup) {
        popup_.Reset();
    }
}

void Canvas::Focus(Control* control) {
    Control* previous = focused_.Get();
    if (previous == control) {
        return;
    }
    // The new focus is set first, so OnFocusLost already sees it through Focused() and may move it
    // on.
    focused_ = Ref<Control>(control);
    if (previous != nullptr) {
        previous->OnFocusLost();
    }
}

void Canvas::LayoutAll(Vec2i screen) {
    ordered_.clear();
    const Rect whole = CanvasRect(screen);
    LayoutChildren(GetTransform(), whole, whole);
}

void Canvas::LayoutChildren(const Transform& parent, Rect parent_rect, Rect canvas_rect) {
    for (const Transform* child : parent.Children()) {
        GameObject& object = child->GetGameObject();
        if (!object.ActiveSelf()) {
            continue;
        }
        // This object's controls go on top of the kept buffer and off it again before the
        // children are laid out.
        const size_t first = controls_.size();
        for (const auto& c : object.Components()) {
            auto* control = dynamic_cast<Control*>(c.get());
            if (control != nullptr && control->IsAlive()) {
                controls_.push_back(control);
            }
        }
        const Control* layout = LayoutControl(object);
        // An object without a control passes its parent's rect on to its children unchanged.
        const Rect own = layout != nullptr ? layout->Layout(parent_rect, canvas_rect) : parent_rect;
        for (size_t i = first; i < controls_.size(); ++i) {
            Control* control = controls_[i];
            control->rect_ = own;
            control->canvas_ = this;
            control->canvas_rect_ = canvas_rect;
            // A disabled control still places its object and the children, but stays out of the
            // draw and hit order.
            if (control->Enabled()) {
                ordered_.push_back(control);
            }
        }
        controls_.resize(first);
        LayoutChildren(*child, own, canvas_rect);
    }
}

const Control* Canvas::LayoutControl(const GameObject& object) {
    const Control* layout = nullptr;
    for (const auto& c : object.Components()) {
        const auto* control = dynamic_cast<const Control*>(c.get());
        // With a label, a button and a second button on one object, the label is taken first, the
        // button replaces it and the second button changes nothing.
        if (control != nullptr && control->IsAlive() &&
            (layout == nullptr || (control->IsInteractive() && !layout->IsInteractive()))) {
            layout = control;
        }
    }
    return layout;
}

Rect Canvas::ScreenRectOf(const Control& control, Vec2i screen) const {
    const Rect whole{0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y)};
    std::vector<const Transform*> chain;
    const Transform* t = &control.GetTransform();
    for (; t != nullptr && t != &GetTransform(); t = t->Parent()) {
        chain.push_back(t);
    }
    if (t == nullptr) {
        return whole;
    }
    const Rect canvas_rect = CanvasRect(screen);
    Rect rect = canvas_rect;
    // Layout is replayed from the outermost object inwards, as each rect depends on its parent's;
    // the stored rects are not used, so no earlier pass is needed.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Control* layout = LayoutControl((*it)->GetGameObject());
        if (layout != nullptr) {
            rect = layout->Layout(rect, canvas_rect);
        }
    }
    const float s = ScaleFactor(screen);
    return {rect.x * s, rect.y * s, rect.w * s, rect.h * s};
}

// A hit on a plain control, such as a button's picture, goes to the first enabled interactive
// control of the same object, if there is one.
Control* Canvas::PressTarget(Control& hit) const {
    for (const auto& c : hit.GetGameObject().Components()) {
        auto* control = dynamic_cast<Control*>(c.get());
        if (control != nullptr && control->IsAlive() && control->Enabled() &&
            control->IsInteractive()) {
            return control;
        }
    }
    return &hit;
}

Control* Canvas::HitTest(Vec2 p) const {
    for (auto it = ordered_.rbegin(); it != ordered_.rend(); ++it) {
        Control* c = *it;
        if (c->raycast_target && c->HitTest(p)) {
            return PressTarget(*c);
        }
    }
    return nullptr;
}

void Canvas::HandleInput(InputState& input, Vec2i screen) {
    LayoutAll(screen);
    const float scale = ScaleFactor(screen);
    // Copy: handlers may change the scene, not the frame's input.
    const std::vector<PointerState> pointers = input.Pointers();
    for (const PointerState& pointer : pointers) {
        const Vec2 p = pointer.position / scale;
        if (pointer.down_this_frame && !pointer.consumed) {
            Control* target = popup_ ? popup_.Get() : HitTest(p);
            if (target != nullptr) {
                input.Consume(pointer.id);
                pressed_[pointer.id] = Ref<Control>(target);
                // Focus moves before OnPointerDown, so the handler has the last word on it.
                Focus(target->AcceptsFocus() ? target : nullptr);
                target->OnPointerDown(p);
            } else {
                Focus(nullptr);
            }
        }
        auto it = pressed_.find(pointer.id);
        if (it == pressed_.end()) {
            continue;
        }
        Control* control = it->second.Get();
        if (control != nullptr && !pointer.down_this_frame &&
            (pointer.delta.x != 0 || pointer.delta.y != 0)) {
            control->OnPointerDrag(p);
        }
        if (pointer.up_this_frame) {
            // Erased by id, not by `it`: a handler above may have emptied pressed_ by disabling
            // the canvas, which leaves the iterator invalid.
            pressed_.erase(pointer.id);
            if (control != nullptr && control->IsAlive()) {
                control->OnPointerUp(p, control->HitTest(p));
            }
        }
    }
    // An open list sees the keys first: Escape closes it, not the panel below it.
    if (Control* popup = popup_.Get()) {
        for (int32_t key : input.KeysDown()) {
            // popup_ is tested again for each key, as one key may close the list; the keys after
            // it then stay free for the focused control.
            if (popup_ && popup->OnKey(key)) {
                input.ConsumeKey(key);
            }
        }
    }
    if (Control* focused = focused_.Get()) {
        if (!input.Text().empty() && focused->OnText(input.Text())) {
            input.ConsumeText();
        }
        // The focus is read again for each key, since a key's handler may drop or move it.
        for (int32_t key : input.KeysDown()) {
            // A key the open list took is nobody else's.
            Control* still = focused_.Get();
            if (still != nullptr && !input.KeyConsumed(key) && still->OnKey(key)) {
                input.ConsumeKey(key);
            }
        }
    }
    // As the keys left it: Return gives up the focus.
    if (const Control* focused = focused_.Get(); focused != nullptr && focused->AcceptsFocus()) {
        input.WantText();
    }
}

void Canvas::DrawOverlay(std::vector<DrawItem>& out, Vec2i screen) {
    // Laid out again, because handlers may have changed the scene since the last pass, leaving
    // stale pointers in ordered_.
    LayoutAll(screen);
    UiPainter painter(out, ScaleFactor(screen));
    for (Control* c : ordered_) {
        if (c != popup_.Get()) {
            c->Draw(painter);
        }
    }
    // The popup draws over everything of its canvas.
    if (Control* popup = popup_.Get()) {
        popup->Draw(painter);
    }
}

}  // namespace engine

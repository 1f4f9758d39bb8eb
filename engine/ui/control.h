#pragma once

#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Canvas;
class UiPainter;

// A screen-space UI element laid out inside its parent control (or its canvas). Units are
// canvas units (reference pixels), origin at the top left, +y down.
//
// Layout as in most UI toolkits: the anchors pick a point or span of the parent's rect
// ((0,0) top left, (1,1) bottom right); `size` is added to the anchors' span; the pivot
// ((0,0) top left of this rect) sits at the anchor point plus the offset, which is the
// object's local position (x, y), so moving or animating the transform moves the control.
// The transform's scale and rotation apply about the pivot when drawn.
//
// Several controls on one object (an Image under a Button) share one rect: the layout of the
// first interactive control places the object, or the first control when none is.
// Controls of an inactive object, or disabled ones, neither draw nor take presses.
//
// A control may have a second placement for wide canvases (landscape screens): while the
// canvas is at least kWideAspect times as wide as tall it is laid out by `wide`, offset
// included, instead of by its own fields and local position.
class Control : public Component {
  public:
    struct Placement {
        Vec2 anchor_min{0.5f, 0.5f};
        Vec2 anchor_max{0.5f, 0.5f};
        Vec2 pivot{0.5f, 0.5f};
        Vec2 size{100, 100};
        Vec2 offset{};

        // Fixed size at one anchor point, as Place.
        static Placement At(Vec2 anchor, Vec2 size, Vec2 offset = {});
        // The parent rect less the given margins.
        static Placement Inset(float left, float top, float right, float bottom);
    };
    static constexpr float kWideAspect = 1.2f;
    static bool IsWide(Rect canvas) { return canvas.w >= canvas.h * kWideAspect; }

    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100};
    // Whether presses on this control stop here (images and controls do; labels don't).
    bool raycast_target = true;
    std::optional<Placement> wide;

    // Fixed-size placement at one anchor point.
    void Place(Vec2 anchor, Vec2 control_size, Vec2 offset = {});
    // Fill the parent rect, inset by `margin` on every side.
    void Stretch(float margin = 0);
    void Place(const Placement& placement);
    Vec2 Offset() const;
    void SetOffset(Vec2 offset);

    // The rect from the last layout pass, in canvas units.
    Rect CanvasRect() const { return rect_; }
    Canvas* GetCanvas() const { return canvas_; }
    // The whole canvas's rect from the last layout pass.
    Rect CanvasBounds() const { return canvas_rect_; }
    // Whether the last layout pass used `wide`.
    bool LaidOutWide() const { return wide && IsWide(canvas_rect_); }
    // The pivot of the last layout pass, in canvas units.
    Vec2 PivotPoint() const;

    // Computes this control's rect inside `parent` (`canvas`: the whole canvas).
    virtual Rect Layout(Rect parent, Rect canvas) const;
    virtual bool HitTest(Vec2 p) const { return rect_.Contains(p); }
    // Handles presses itself (buttons, toggles...), as opposed to only blocking them.
    virtual bool IsInteractive() const { return false; }
    virtual bool AcceptsFocus() const { return false; }
    virtual void Draw(UiPainter& painter) const { (void)painter; }

    virtual void OnPointerDown(Vec2 p) { (void)p; }
    virtual void OnPointerDrag(Vec2 p) { (void)p; }
    // `inside`: released over this control; a release inside after a press is a click.
    virtual void OnPointerUp(Vec2 p, bool inside) {
        (void)p;
        (void)inside;
    }
    // Typing while focused; true: the control took it, and nothing else sees it this frame.
    virtual bool OnText(const std::string& text) {
        (void)text;
        return false;
    }
    virtual bool OnKey(int32_t key) {
        (void)key;
        return false;
    }
    virtual void OnFocusLost() {}

  private:
    friend class Canvas;
    Rect rect_;
    Rect canvas_rect_;
    Canvas* canvas_ = nullptr;
};

}  // namespace engine

#pragma once

#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/overlay_layer.h"
#include "engine/core/ref.h"
#include "engine/ui/control.h"

namespace engine {

// The root of a screen-space UI: every Control below its object is laid out, drawn and hit
// tested by it. The canvas is `reference_resolution` units large on the screen's longer or
// shorter side: the scale factor blends (geometrically) between matching width (match 0)
// and height (match 1), so one layout serves portrait and landscape screens.
//
// Drawing follows the hierarchy (later siblings on top); presses go to the topmost control
// that is a raycast target and are then consumed: the world does not see them.
class Canvas : public Component, public OverlayLayer {
  public:
    Vec2 reference_resolution{1080, 1920};
    float match = 0.5f;
    int sort_order = 0;

    float ScaleFactor(Vec2i screen) const;
    // The canvas rect in canvas units for `screen`.
    Rect CanvasRect(Vec2i screen) const;

    // A control (an open drop-down list) that sees every press first until it lets go.
    void SetPopup(Control* popup) { popup_ = Ref<Control>(popup); }
    void ClearPopup(const Control* popup);
    Control* Focused() const { return focused_.Get(); }
    void Focus(Control* control);

    // Where `control` lies on a screen of `screen` pixels, in screen pixels, whether or not it
    // is shown or was ever laid out. A control outside this canvas gets the whole screen.
    Rect ScreenRectOf(const Control& control, Vec2i screen) const;

    // The topmost control that takes a press at canvas point `p` (after a layout pass).
    Control* HitTest(Vec2 p) const;

    int OverlayOrder() const override { return sort_order; }
    void HandleInput(InputState& input, Vec2i screen) override;
    void DrawOverlay(std::vector<DrawItem>& out, Vec2i screen) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void LayoutAll(Vec2i screen);
    void LayoutChildren(const Transform& parent, Rect parent_rect, Rect canvas_rect);
    Control* PressTarget(Control& hit) const;
    // The control that places `object`: its first interactive control, else its first one.
    static const Control* LayoutControl(const GameObject& object);

    std::vector<Control*> ordered_;   // draw order of the last layout pass
    std::vector<Control*> controls_;  // the layout pass's buffer for one object's controls
    std::map<int64_t, Ref<Control>> pressed_;
    Ref<Control> popup_;
    Ref<Control> focused_;
};

}  // namespace engine

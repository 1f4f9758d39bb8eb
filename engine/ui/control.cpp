/*
 * Turns anchors, pivot, size and offset into a rect in canvas units. The placing functions store
 * these fields, the offset going into the transform's local position. Layout computes the rect
 * from them, and PivotPoint reads the rect stored by the last pass, so a new placement shows there
 * after the next one.
 */
#include "engine/ui/control.h"

#include "engine/core/game_object.h"

namespace engine {

void Control::Place(Vec2 anchor, Vec2 control_size, Vec2 offset) {
    Place(Placement::At(anchor, control_size, offset));
}

Control::Placement Control::Placement::At(Vec2 anchor, Vec2 size, Vec2 offset) {
    return {anchor, anchor, anchor, size, offset};
}

Control::Placement Control::Placement::Inset(float left, float top, float right, float bottom) {
    // With the pivot at the top left, the offset is simply the left and top margins. Inset(10, 20,
    // 30, 40) in a 200x100 parent gives x 10, y 20, w 160, h 40.
    return {{0, 0}, {1, 1}, {0, 0}, {-(left + right), -(top + bottom)}, {left, top}};
}

void Control::Place(const Placement& p) {
    anchor_min = p.anchor_min;
    anchor_max = p.anchor_max;
    pivot = p.pivot;
    size = p.size;
    SetOffset(p.offset);
}

void Control::Stretch(float margin) {
    anchor_min = {0, 0};
    anchor_max = {1, 1};
    pivot = {0.5f, 0.5f};
    size = {-2 * margin, -2 * margin};
    SetOffset({});
}

Vec2 Control::Offset() const {
    return GetTransform().LocalPosition().xy();
}

void Control::SetOffset(Vec2 offset) {
    const Vec3 p = GetTransform().LocalPosition();
    // z is carried over, as an offset has no depth.
    GetTransform().SetLocalPosition({offset.x, offset.y, p.z});
}

Vec2 Control::PivotPoint() const {
    // Must pick the same placement as Layout did, or the pivot would not match the rect.
    const Vec2 p = LaidOutWide() ? wide->pivot : pivot;
    return {rect_.x + p.x * rect_.w, rect_.y + p.y * rect_.h};
}

Rect Control::Layout(Rect parent, Rect canvas) const {
    const Placement p =
        wide && IsWide(canvas) ? *wide : Placement{anchor_min, anchor_max, pivot, size, Offset()};
    const float x0 = parent.x + p.anchor_min.x * parent.w;
    const float x1 = parent.x + p.anchor_max.x * parent.w;
    const float y0 = parent.y + p.anchor_min.y * parent.h;
    const float y1 = parent.y + p.anchor_max.y * parent.h;
    const Vec3 scale = GetTransform().LocalScale();
    const float w = ((x1 - x0) + p.size.x) * scale.x;
    const float h = ((y1 - y0) + p.size.y) * scale.y;
    // Scale is in w and h but not here, so it grows the rect about the pivot: parent width 400,
    // anchor and pivot 0.5, size 100, offset 20 put the pivot at 220 and x at 170, or at 120 with
    // scale 2.
    const float pivot_x = x0 + (x1 - x0) * p.pivot.x + p.offset.x;
    const float pivot_y = y0 + (y1 - y0) * p.pivot.y + p.offset.y;
    return {pivot_x - p.pivot.x * w, pivot_y - p.pivot.y * h, w, h};
}

}  // namespace engine

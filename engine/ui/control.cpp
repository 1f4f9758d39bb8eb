#include "engine/ui/control.h"

#include "engine/core/game_object.h"

namespace engine {

void Control::Place(Vec2 anchor, Vec2 control_size, Vec2 offset) {
    anchor_min = anchor;
    anchor_max = anchor;
    pivot = anchor;
    size = control_size;
    SetOffset(offset);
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
    GetTransform().SetLocalPosition({offset.x, offset.y, p.z});
}

Rect Control::Layout(Rect parent, Rect /*canvas*/) const {
    const float x0 = parent.x + anchor_min.x * parent.w;
    const float x1 = parent.x + anchor_max.x * parent.w;
    const float y0 = parent.y + anchor_min.y * parent.h;
    const float y1 = parent.y + anchor_max.y * parent.h;
    const Vec3 scale = GetTransform().LocalScale();
    const float w = ((x1 - x0) + size.x) * scale.x;
    const float h = ((y1 - y0) + size.y) * scale.y;
    const Vec2 offset = Offset();
    const float pivot_x = x0 + (x1 - x0) * pivot.x + offset.x;
    const float pivot_y = y0 + (y1 - y0) * pivot.y + offset.y;
    return {pivot_x - pivot.x * w, pivot_y - pivot.y * h, w, h};
}

}  // namespace engine

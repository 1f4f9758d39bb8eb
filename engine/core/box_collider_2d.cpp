/*
 * Tests points against the box in local space and keeps the collider in the scene's list while it
 * is enabled.
 */
#include "engine/core/box_collider_2d.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

bool BoxCollider2D::OverlapPoint(Vec2 world) const {
    const Vec2 p = GetTransform().WorldToLocal().Apply(world);
    // offset is the centre: size 2x2 at (1, 0) spans x 0..2.
    const Vec2 min = offset - size * 0.5f;
    return Rect{min.x, min.y, size.x, size.y}.Contains(p);
}

void BoxCollider2D::OnEnable() {
    GetScene().Colliders().Add(this);
}

void BoxCollider2D::OnDisable() {
    GetScene().Colliders().Remove(this);
}

}  // namespace engine

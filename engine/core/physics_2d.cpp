/*
 * Answers point queries with a linear scan of the active scene's collider registry, testing the
 * layer bit before the box.
 */
#include "engine/core/physics_2d.h"

#include "engine/core/box_collider_2d.h"
#include "engine/core/engine.h"

namespace engine {

BoxCollider2D* Physics2D::OverlapPoint(Vec2 point, LayerMask mask) {
    for (BoxCollider2D* c : Engine::Active().GetScene().Colliders().Items()) {
        if ((LayerBit(c->layer) & mask) != 0 && c->OverlapPoint(point)) {
            return c;
        }
    }
    return nullptr;
}

std::vector<BoxCollider2D*> Physics2D::OverlapPointAll(Vec2 point, LayerMask mask) {
    std::vector<BoxCollider2D*> hits;
    for (BoxCollider2D* c : Engine::Active().GetScene().Colliders().Items()) {
        // LayerBit gives 0 for a layer outside 0 to 31, so such a collider is not hit even with
        // kAllLayers.
        if ((LayerBit(c->layer) & mask) != 0 && c->OverlapPoint(point)) {
            hits.push_back(c);
        }
    }
    return hits;
}

}  // namespace engine

/*
 * Adds itself to the scene's renderables while enabled and, when collected, appends one quad
 * together with the keys it is sorted by. Corners are moved into world space here, but flips are
 * only passed on as flags.
 */
#include "engine/core/sprite_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/sorting_layers.h"

namespace engine {

Material& SpriteRenderer::GetMaterial() {
    if (!own_material_) {
        material_ =
            material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>();
        own_material_ = true;
    }
    return *material_;
}

void SpriteRenderer::OnEnable() {
    GetScene().Renderables().Add(this);
}

void SpriteRenderer::OnDisable() {
    GetScene().Renderables().Remove(this);
}

void SpriteRenderer::CollectDrawItems(std::vector<SortedDrawItem>& out,
                                      const SortingLayers& layers) const {
    // Tested before emplace_back, so a renderer with nothing to show leaves no blank item in the
    // list.
    if (!sprite || !sprite->texture) {
        return;
    }
    const Affine2 world = GetTransform().LocalToWorld();
    // s points into out, so nothing else may be appended until it is filled in.
    SortedDrawItem& s = out.emplace_back();
    s.layer = layer_index_.Get(layers, sorting_layer);
    s.order = sorting_order;
    s.depth = world.tz;
    s.center = world.Apply(Vec2{0, 0});
    s.item.texture = sprite->texture;
    s.item.src = sprite->region;
    Vec2 local[4];
    sprite->LocalCorners(local);
    for (int i = 0; i < 4; ++i) {
        s.item.corners[i] = world.Apply(local[i]);
    }
    // Multiplied per component: color (1, 0.5, 0.5, 1) with tint (0.5, 1, 1, 1) gives (0.5, 0.5,
    // 0.5, 1).
    s.item.color = material_ ? color * material_->Tint() : color;
    s.item.flip_x = flip_x;
    s.item.flip_y = flip_y;
}

}  // namespace engine

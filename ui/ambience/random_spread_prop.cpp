/*
 * Fills an area with randomly chosen, placed, flipped and scaled copies parented to this object,
 * and clears them through the same parent link. Remove therefore also takes children that Spread
 * did not create.
 */
#include "ui/ambience/random_spread_prop.h"

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/sprite_renderer.h"

void RandomSpreadProp::Spread() {
    if (props.empty()) {
        return;
    }
    engine::Random& random = engine::Random::Shared();
    engine::Scene& scene = GetScene();
    for (int i = 0; i < num_props; ++i) {
        const engine::TemplateRef& chosen =
            props[static_cast<size_t>(random.Range(0, static_cast<int>(props.size())))];
        const float px = random.Range(x, x + width);
        const float py = random.Range(y - height, y);
        // An empty slot still uses up its turn, so fewer than num_props copies may appear.
        if (!chosen) {
            continue;
        }
        engine::GameObject& copy = scene.Instantiate(*chosen, &GetGameObject());
        engine::Transform& t = copy.GetTransform();
        t.SetPosition({px, py, 0});
        t.SetRotation(0);
        const bool flip = random.Value() < 0.5f;
        if (auto* renderer = copy.GetComponentInChildren<engine::SpriteRenderer>(true)) {
            renderer->flip_x = flip;
        }
        const float s = random.Range(size_range.x, size_range.y);
        t.SetLocalScale({s, s, 1});
    }
}

void RandomSpreadProp::Remove() {
    engine::Transform& t = GetTransform();
    // Counting down keeps the remaining indices valid as children disappear.
    for (int i = t.ChildCount() - 1; i >= 0; --i) {
        GetScene().DestroyImmediate(t.GetChild(i)->GetGameObject());
    }
}

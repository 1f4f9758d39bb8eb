/*
 * Adjusts sprite renderers through three small behaviours. One picks a tile picture once, at
 * start. One records the starting alphas in Start, scales them by its age in each Update and
 * finally destroys its object. One works out a sprite's scale again in each LateUpdate, so it
 * keeps up with camera and window changes.
 */
#include "scene/art/art_components.h"

#include <algorithm>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/core/sprite_renderer.h"
#include "engine/core/time.h"

void TileLook::Start() {
    if (looks.empty())
        return;
    const engine::Vec3 p = GetTransform().Position();
    const int parity = (static_cast<int>(p.x) + static_cast<int>(p.y)) & 1;
    // With a single look the remainder is 0 for both parities, so that look is used on light and
    // dark squares alike.
    const auto index = static_cast<size_t>(parity) % looks.size();
    if (auto* renderer = GetGameObject().GetComponent<engine::SpriteRenderer>()) {
        renderer->sprite = looks[index];
    }
}

void FadeAndRemove::Start() {
    for (auto* r : GetGameObject().GetComponentsInChildren<engine::SpriteRenderer>()) {
        base_alpha_.push_back(r->color.a);
    }
    Apply(0);
}

void FadeAndRemove::Update() {
    age_ += engine::Time::Delta();
    float alpha = 1;
    if (age_ < fade_in) {
        alpha = age_ / fade_in;
    } else if (age_ > fade_in + hold) {
        // With the default times this branch begins after 1.35 seconds; at 1.8 seconds alpha is 1
        // - 0.45 / 0.9 = 0.5.
        alpha = 1 - (age_ - fade_in - hold) / fade_out;
    }
    Apply(std::clamp(alpha, 0.0f, 1.0f));
    if (age_ >= fade_in + hold + fade_out)
        GetScene().Destroy(GetGameObject());
}

void FadeAndRemove::Apply(float alpha) {
    const auto renderers = GetGameObject().GetComponentsInChildren<engine::SpriteRenderer>();
    for (size_t i = 0; i < renderers.size() && i < base_alpha_.size(); ++i) {
        renderers[i]->color.a = base_alpha_[i] * alpha;
    }
}

void FitToView::LateUpdate() {
    const engine::Camera* cam = engine::Camera::Main();
    auto* renderer = GetGameObject().GetComponent<engine::SpriteRenderer>();
    if (!cam || !renderer || !renderer->sprite)
        return;
    const engine::Vec2i screen = engine::Screen::Size();
    if (screen.y <= 0)
        return;
    // The orthographic size is half the view's height: 5 with a margin of 1.02 gives 10.2 units.
    const float height = 2 * cam->orthographic_size * margin;
    const float width = height * static_cast<float>(screen.x) / static_cast<float>(screen.y);
    const engine::Vec2 size = renderer->sprite->WorldSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    GetTransform().SetLocalScale({width / size.x, height / size.y, 1});
}

/*
 * Picks one sprite at random and gives it to the first live component on the same object that
 * accepts sprites; later ones keep theirs. An empty list changes nothing.
 */
#include "ui/ambience/random_sprite.h"

#include "engine/core/animated_targets.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"

void RandomSprite::Start() {
    if (sprites.empty()) {
        return;
    }
    const auto& chosen = sprites[static_cast<size_t>(
        engine::Random::Shared().Range(0, static_cast<int>(sprites.size())))];
    for (const auto& component : GetGameObject().Components()) {
        if (auto* target = dynamic_cast<engine::SpriteTarget*>(component.get());
            target != nullptr && component->IsAlive()) {
            target->SetSprite(chosen);
            return;
        }
    }
}

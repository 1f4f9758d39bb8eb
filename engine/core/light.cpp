/*
 * Lists the light with its scene while enabled and works out its linear falloff.
 */
#include "engine/core/light.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

float Light::Contribution(Vec2 point) const {
    if (radius <= 0) {
        return 0;
    }
    const float distance = (point - GetTransform().Position().xy()).Length();
    // Clamped so that points beyond the radius get 0; intensity 2, radius 4 and distance 1 give 2
    // * 0.75 = 1.5.
    return intensity * std::max(0.0f, 1.0f - distance / radius);
}

void Light::OnEnable() {
    GetScene().Lights().Add(this);
}

void Light::OnDisable() {
    GetScene().Lights().Remove(this);
}

}  // namespace engine

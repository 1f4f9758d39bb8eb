#include "ui/ambience/loading_animation.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"

void LoadingAnimation::FixedUpdate() {
    // A turn about -z is a turn the other way about z.
    const float sign = axis.z < 0 ? -1.0f : 1.0f;
    GetTransform().Rotate(sign * engine::Time::FixedDelta() * speed);
}

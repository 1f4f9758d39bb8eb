/*
 * Computes one alpha from game time per fixed step and writes it to every image still present, so
 * they all flicker in phase.
 */
#include "ui/ambience/flickering_lights.h"

#include <cmath>

#include "engine/core/time.h"

float FlickeringLights::AlphaAt(double seconds) const {
    const double phase = seconds * static_cast<double>(frequency);
    // At 0 seconds this is (0 + 1 + 1) / 2, exactly `muliplier`.
    return muliplier * static_cast<float>((std::sin(phase) + std::cos(phase) + 1) * 0.5);
}

void FlickeringLights::FixedUpdate() {
    const float alpha = AlphaAt(engine::Time::Seconds());
    for (const engine::Ref<engine::Image>& light : lights) {
        if (engine::Image* image = light.Get()) {
            col = image->color;
            col.a = alpha;
            image->color = col;
        }
    }
}

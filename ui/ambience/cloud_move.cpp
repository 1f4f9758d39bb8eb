/*
 * Moves the cloud by elapsed time, wraps it past range.y, and scales the moon from the intensity
 * saved in Start.
 */
#include "ui/ambience/cloud_move.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"

void CloudMove::Start() {
    if (moon) {
        original_intensity = moon->intensity;
    }
}

void CloudMove::Update() {
    engine::Transform& t = GetTransform();
    engine::Vec3 p = t.Position();
    p.x += engine::Time::Delta() * speed;
    if (p.x > range.y) {
        p.x = range.x;
    } else if (std::fabs(p.x) < 1 && moon) {
        moon->intensity = original_intensity * std::fabs(p.x);
    }
    t.SetPosition(p);
}

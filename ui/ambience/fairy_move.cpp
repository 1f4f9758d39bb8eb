/*
 * Moves an object from waypoint to waypoint. Update advances along a displacement fixed when the
 * leg began, and on arrival starts a routine that waits, picks the next target and aims again.
 */
#include "ui/ambience/fairy_move.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace {

float Distance(engine::Vec3 a, engine::Vec3 b) {
    const engine::Vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

void FairyMove::AimAtTarget() {
    move_vector =
        target ? target->GetTransform().Position() - GetTransform().Position() : engine::Vec3{};
}

void FairyMove::Start() {
    if (path.empty()) {
        return;
    }
    target = path[static_cast<size_t>(idx)];
    AimAtTarget();
}

void FairyMove::Update() {
    // While pausing is set, no second routine can start and advance the index twice.
    if (pausing || !target) {
        return;
    }
    engine::Transform& t = GetTransform();
    if (Distance(t.Position(), target->GetTransform().Position()) > threshold) {
        pos = t.Position();
        // At speed 0.5 and a 0.02 s frame, this is 0.01 of the leg.
        const float step = engine::Time::Delta() * speed;
        pos.x += move_vector.x * step;
        pos.y += move_vector.y * step;
        t.SetPosition(pos);
    } else {
        StartRoutine(UpdatePath());
    }
}

engine::Routine FairyMove::UpdatePath() {
    pausing = true;
    co_await engine::Wait(1.0);
    // With three waypoints, index 2 wraps to 0.
    idx = (idx + 1) % static_cast<int>(path.size());
    target = path[static_cast<size_t>(idx)];
    AimAtTarget();
    pausing = false;
}

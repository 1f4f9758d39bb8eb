#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

// Flies its object round a closed path of waypoints, pausing 1 s at each. Every leg takes
// 1 / `speed` seconds whatever its length: each frame covers the same fraction of the leg.
//
// Arrival is tested in three dimensions but only x and y move, so keep the waypoints at the
// object's depth, and keep a frame's step (leg length x frame time x speed) under twice
// `threshold`, or the object can fly past a waypoint.
class FairyMove : public engine::Component {
  public:
    // The waypoints; at least one.
    std::vector<engine::Ref<engine::GameObject>> path;
    // Arrival distance.
    float threshold = 0.1f;
    // Legs per second.
    float speed = 1;

    bool Pausing() const { return pausing; }
    int Index() const { return idx; }

  protected:
    void Start() override;
    void Update() override;

  private:
    engine::Routine UpdatePath();
    // The current leg's displacement, from here to the target.
    void AimAtTarget();

    engine::Ref<engine::GameObject> target;
    int idx = 0;
    engine::Vec3 pos;
    engine::Vec3 move_vector;
    bool pausing = false;
};

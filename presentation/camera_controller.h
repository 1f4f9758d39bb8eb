#pragma once

#include "engine/core/math.h"
#include "engine/core/singleton.h"

namespace engine {
class Camera;
}

// The board camera: frames the board when a match starts, pans by drag, zooms by pinch and
// wheel within limits, and glides to squares the match controller points it at.
class CameraController : public engine::Singleton<CameraController> {
public:
    engine::Ref<engine::Camera> main_cam;  // set in the scene
    engine::Rect bounds;
    bool active = false;
    engine::Vec3 touch_start;
    engine::Vec3 target_pos;
    bool has_target = false;
    float drag_speed = 1;
    bool is_dragging = false;
    float zoom_min = 1;
    float zoom_max = 10;
    float zoom_speed = 0.05f;
    bool is_zooming = false;

    void Activate();
    void Deactivate() { active = false; }
    void CenterCameraOn(engine::Vec2 point);
    void CenterImmediate(engine::Vec2 point);
    void Stop() { has_target = false; }
    bool isMoving() const { return is_dragging || is_zooming; }
    engine::Rect GetBounds() const { return bounds; }

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
};

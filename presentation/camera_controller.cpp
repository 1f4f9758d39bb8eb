#include "presentation/camera_controller.h"

#include <algorithm>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "rules/components/board_manager.h"

using engine::Vec2;
using engine::Vec3;

void CameraController::Start() {
    if (!main_cam)
        main_cam = engine::Camera::Main();
}

float CameraController::CalcCamSize(float width, float height) const {
    const engine::Vec2i screen = engine::Screen::Size();
    if (screen.x <= 0 || screen.y <= 0)
        return height / 2;
    const float by_width = width * static_cast<float>(screen.y) / static_cast<float>(screen.x) / 2;
    return std::max(by_width, height / 2);
}

void CameraController::Activate() {
    if (!BoardManager::instance || !BoardManager::instance->board || !main_cam)
        return;
    const auto [w, h] = BoardManager::instance->GetDimensions();
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    bounds = {-1, -1, fw + 2, fh + 2};
    const Vec3 centre{fw / 2, fh / 2, kDepth};
    main_cam->GetTransform().SetPosition(centre);
    // The board plus a quarter square on every side.
    const float size = CalcCamSize(fw + 0.5f, fh + 0.5f);
    main_cam->orthographic_size = size;
    target_pos = centre;
    zoom_min = size * 0.5f;
    zoom_max = size * 1.5f;
    active = true;
}

Vec3 CameraController::AdjustTargetToBounds(Vec3 target) const {
    if (bounds.Contains(target.xy()))
        return target;
    target.x = std::clamp(target.x, bounds.x, bounds.x + bounds.w);
    target.y = std::clamp(target.y, bounds.y, bounds.y + bounds.h);
    return target;
}

void CameraController::CenterCameraOn(Vec2 point) {
    const float depth = main_cam ? main_cam->GetTransform().Position().z : kDepth;
    target_pos = AdjustTargetToBounds({point.x + 0.5f, point.y + 0.5f, depth});
    has_target = true;
}

void CameraController::CenterImmediate(Vec2 point) {
    const float depth = main_cam ? main_cam->GetTransform().Position().z : kDepth;
    target_pos = AdjustTargetToBounds({point.x + 0.5f, point.y + 0.5f, depth});
    if (main_cam)
        main_cam->GetTransform().SetPosition(target_pos);
}

void CameraController::FixedUpdate() {
    if (!has_target || !main_cam)
        return;
    engine::Transform& t = main_cam->GetTransform();
    const Vec3 d = target_pos - t.Position();
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (distance > kArriveDistance) {
        // An exponential approach: a fixed share of the way each step, so it never overshoots.
        const float share = std::clamp(engine::Time::FixedDelta() * drag_speed, 0.0f, 1.0f);
        t.SetPosition(t.Position() + d * share);
    } else {
        has_target = false;
    }
}

void CameraController::zoom(float increment) {
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr)
        return;
    cam->orthographic_size = std::clamp(cam->orthographic_size - increment, zoom_min, zoom_max);
}

void CameraController::LateUpdate() {
    if (!active)
        return;
    engine::Camera* cam = engine::Camera::Main();
    if (cam == nullptr)
        return;
    engine::Transform& t = cam->GetTransform();

    // A press that a screen control took is not a board gesture.
    if (engine::Input::PointerDownOnWorld()) {
        touch_start = cam->ScreenToWorld(engine::Input::PointerPosition());
        has_target = false;
    }

    const std::vector<engine::Touch> touches = engine::Input::Touches();
    if (touches.size() == 2) {
        const Vec2 p0 = touches[0].position;
        const Vec2 p1 = touches[1].position;
        const float previous = ((p0 - touches[0].delta) - (p1 - touches[1].delta)).Length();
        const float current = (p0 - p1).Length();
        zoom((current - previous) * zoom_speed);
        is_dragging = false;
        is_zooming = true;
    } else if (touches.size() == 1 && is_zooming) {
        // The pinch lost a finger: re-anchor under the one left so the pan goes on without a jump.
        touch_start = cam->ScreenToWorld(touches[0].position);
        is_zooming = false;
    } else if (engine::Input::PointerHeldOnWorld()) {
        const Vec3 under = cam->ScreenToWorld(engine::Input::PointerPosition());
        const Vec3 shift{touch_start.x - under.x, touch_start.y - under.y, 0};
        t.SetPosition(t.Position() + shift);
        is_dragging = true;
    } else {
        is_zooming = false;
        is_dragging = false;
    }

    zoom(-(engine::Input::WheelDelta() * zoom_speed));
}

#include "presentation/camera_controller.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "rules/components/board_manager.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// Where a camera coordinate goes so that the span [lo, hi] of the world lies in the view's
// [view_lo, view_hi] (offsets from the camera): centred if it fits, else no view beyond it.
float KeepSpanInView(float target, float lo, float hi, float view_lo, float view_hi) {
    constexpr float kSlack = 1e-4f;
    if (hi - lo <= view_hi - view_lo + kSlack) {
        return (lo + hi) / 2 - (view_lo + view_hi) / 2;
    }
    return std::clamp(target, lo - view_lo, hi - view_hi);
}

}  // namespace

void CameraController::Start() {
    if (!main_cam)
        main_cam = engine::Camera::Main();
}

float CameraController::CalcCamSize(float width, float height) const {
    const engine::Vec2i screen = engine::Screen::Size();
    if (screen.x <= 0 || screen.y <= 0)
        return height / 2;
    const engine::Rect area =
        main_cam ? main_cam->SafeArea()
                 : engine::Rect{0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y)};
    const float screen_h = static_cast<float>(screen.y);
    return std::max(width * screen_h / area.w / 2, height * screen_h / area.h / 2);
}

void CameraController::Activate() {
    if (!BoardManager::instance || !BoardManager::instance->board || !main_cam)
        return;
    const auto [w, h] = BoardManager::instance->GetDimensions();
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    bounds = {-1, -1, fw + 2, fh + 2};
    board_size_ = {fw, fh};
    Frame();
    active = true;
}

float CameraController::Edge() const {
    if (!edge_room || board_size_.x <= 0)
        return 0;
    return edge_room(static_cast<int>(board_size_.x), static_cast<int>(board_size_.y));
}

void CameraController::Frame() {
    const float room = kMargin + Edge();
    const float size = CalcCamSize(board_size_.x + 2 * room, board_size_.y + 2 * room);
    main_cam->orthographic_size = size;
    // At this size the board fits both ways: this is the position centring it in the area.
    const Vec3 centre = KeepBoardInView({board_size_.x / 2, board_size_.y / 2, kDepth});
    main_cam->GetTransform().SetPosition(centre);
    target_pos = centre;
    zoom_min = size * 0.5f;
    zoom_max = size * 1.5f;
    framed_screen_ = engine::Screen::Size();
    framed_area_ = main_cam->SafeArea();
    framed_size_ = size;
    framed_edge_ = Edge();
}

Vec3 CameraController::KeepBoardInView(Vec3 target) const {
    const engine::Vec2i screen = engine::Screen::Size();
    if (!main_cam || board_size_.x <= 0 || screen.x <= 0 || screen.y <= 0)
        return target;
    const float ppu = static_cast<float>(screen.y) / (2 * main_cam->orthographic_size);
    const engine::Rect a = main_cam->SafeArea();
    const float half_w = static_cast<float>(screen.x) / 2;
    const float half_h = static_cast<float>(screen.y) / 2;
    // The area's world extent around the camera; screen y runs down, world y up.
    const float room = kMargin + Edge();
    target.x = KeepSpanInView(target.x, -room, board_size_.x + room, (a.x - half_w) / ppu,
                              (a.x + a.w - half_w) / ppu);
    target.y = KeepSpanInView(target.y, -room, board_size_.y + room, (half_h - a.y - a.h) / ppu,
                              (half_h - a.y) / ppu);
    return target;
}

// A resized window or a new layout: frame again, unless the player chose a zoom, which is
// kept within the new limits while the camera is only brought back over the board.
void CameraController::FollowScreen() {
    if (!main_cam || board_size_.x <= 0)
        return;
    if (engine::Screen::Size() == framed_screen_ && main_cam->SafeArea() == framed_area_ &&
        Edge() == framed_edge_)
        return;
    const bool zoomed = std::abs(main_cam->orthographic_size - framed_size_) > 1e-4f;
    const float size = main_cam->orthographic_size;
    const Vec3 position = main_cam->GetTransform().Position();
    const Vec3 target = target_pos;
    Frame();
    if (!zoomed)
        return;
    main_cam->orthographic_size = std::clamp(size, zoom_min, zoom_max);
    main_cam->GetTransform().SetPosition(KeepBoardInView(position));
    target_pos = KeepBoardInView(target);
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
    target_pos = KeepBoardInView(AdjustTargetToBounds({point.x + 0.5f, point.y + 0.5f, depth}));
    has_target = true;
}

void CameraController::CenterImmediate(Vec2 point) {
    const float depth = main_cam ? main_cam->GetTransform().Position().z : kDepth;
    target_pos = KeepBoardInView(AdjustTargetToBounds({point.x + 0.5f, point.y + 0.5f, depth}));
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
    FollowScreen();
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

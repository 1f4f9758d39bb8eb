#pragma once

#include <functional>

#include "engine/core/math.h"
#include "engine/core/singleton.h"

namespace engine {
class Camera;
}

// The board camera: frames the board when a match starts, pans by drag, zooms by pinch and
// wheel within limits, and glides to squares the match controller points it at.
//
// World units are squares; square (x, y)'s centre is (x + 0.5, y + 0.5). The orthographic size
// is half the visible height. Gestures run in LateUpdate, after the board's pointer input, so
// that input sees the previous frame's is_dragging / is_zooming.
//
// The board is framed in the camera's safe area, the part of the screen the screens' controls
// leave clear. Glides and jumps never take a board that fits that area out of it: on each axis
// on which the board fits at the current zoom it stays centred there; on an axis on which it
// does not, the target is clamped so that the area shows board only. A new screen size or safe
// area frames the board again, or only clamps the camera when the player has zoomed.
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

    // The camera's depth: it looks along +z from here.
    static constexpr float kDepth = -4;
    // A glide ends this close to its target.
    static constexpr float kArriveDistance = 0.1f;
    // What framing shows around the board, in squares.
    static constexpr float kMargin = 0.25f;
    // Room beyond the margin, in squares, that what is drawn beside a board of the given
    // size (its coordinates) needs; none when unset. A change frames the board again.
    std::function<float(int width, int height)> edge_room;
    // That room for the board being framed.
    float Edge() const;

    void Activate();
    void Deactivate() { active = false; }
    void CenterCameraOn(engine::Vec2 point);
    void CenterImmediate(engine::Vec2 point);
    void Stop() { has_target = false; }
    bool isMoving() const { return is_dragging || is_zooming; }
    engine::Rect GetBounds() const { return bounds; }

    // The orthographic size that shows width x height world units in full in the safe area
    // of the current screen.
    float CalcCamSize(float width, float height) const;
    // `target` with x and y clamped to `bounds` when it lies outside them.
    engine::Vec3 AdjustTargetToBounds(engine::Vec3 target) const;
    // The camera position nearest `target` that keeps the board in the safe area as the class
    // comment says, at the current zoom. Unchanged before the first Activate.
    engine::Vec3 KeepBoardInView(engine::Vec3 target) const;

  protected:
    void Awake() override { ClaimInstance(); }
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

  private:
    void zoom(float increment);
    // Size, position and zoom limits for the board in the current safe area.
    void Frame();
    void FollowScreen();

    engine::Vec2 board_size_;  // in squares; zero before the first Activate
    engine::Vec2i framed_screen_;
    engine::Rect framed_area_;
    float framed_size_ = 0;
    float framed_edge_ = 0;
};

/*
 * Turns the object's position and orthographic_size into a View, and runs both point conversions
 * through that View and the engine's current screen size, so the two directions work from the same
 * data. Enabling and disabling the component maintains the scene's camera list, and Main takes the
 * front of it.
 */
#include "engine/core/camera.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/gfx/view_math.h"

namespace engine {

Camera* Camera::Main() {
    const auto& cameras = Engine::Active().GetScene().Cameras().Items();
    return cameras.empty() ? nullptr : cameras.front();
}

void Camera::OnEnable() {
    GetScene().Cameras().Add(this);
}

void Camera::OnDisable() {
    GetScene().Cameras().Remove(this);
}

View Camera::GetView() const {
    View view;
    view.center = GetTransform().Position().xy();
    view.half_height = orthographic_size;
    return view;
}

Vec2i Camera::ScreenSize() const {
    return Engine::Active().ScreenSize();
}

Rect Camera::SafeArea() const {
    const Vec2i screen = ScreenSize();
    const Rect whole{0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y)};
    if (!safe_area) {
        return whole;
    }
    // Clips to the screen: on 100x200, {-10, 20, 50, 300} becomes {0, 20, 40, 180}. If less than a
    // pixel is left in either direction, the whole screen is used.
    const Rect area = safe_area(screen);
    const float x0 = std::max(area.x, 0.0f);
    const float y0 = std::max(area.y, 0.0f);
    const float x1 = std::min(area.x + area.w, whole.w);
    const float y1 = std::min(area.y + area.h, whole.h);
    return x1 - x0 >= 1 && y1 - y0 >= 1 ? Rect{x0, y0, x1 - x0, y1 - y0} : whole;
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
    return engine::WorldToScreen(GetView(), ScreenSize(), world.xy());
}

Vec3 Camera::ScreenToWorld(Vec2 screen_px) const {
    return Vec3(engine::ScreenToWorld(GetView(), ScreenSize(), screen_px));
}

std::shared_ptr<Texture> Camera::RenderToTexture(Vec2i size) const {
    return Engine::Active().RenderToTexture(this, size);
}

}  // namespace engine

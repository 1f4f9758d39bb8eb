#include "engine/core/camera.h"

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

#pragma once

#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gfx/color.h"
#include "engine/gfx/draw_list.h"

namespace engine {

class Texture;

// An orthographic camera looking at its object's position. `orthographic_size` is half the
// visible height in world units; the width follows the screen's aspect. Conversions use the
// active engine's screen size (screen pixels: origin top left, +y down).
class Camera : public Component {
  public:
    float orthographic_size = 5;
    Color background = Color::Black();
    // The part of a screen that overlays leave clear, in screen pixels: what the camera is
    // aimed at belongs there. Unset, or when it gives an empty rect: the whole screen.
    std::function<Rect(Vec2i screen)> safe_area;

    // The first enabled camera, in the order cameras were enabled; null when there is none.
    static Camera* Main();

    View GetView() const;
    Vec2 WorldToScreen(Vec3 world) const;
    // The world point under a screen pixel, at depth 0.
    Vec3 ScreenToWorld(Vec2 screen_px) const;
    Vec2i ScreenSize() const;
    Rect SafeArea() const;
    // What this camera sees drawn into a new texture (world only); null on headless.
    std::shared_ptr<Texture> RenderToTexture(Vec2i size) const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine

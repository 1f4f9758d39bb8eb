/*
 * Draws one red square through a camera into an offscreen SDL target, then compares pixels with
 * positions worked out by hand. The same scene is drawn twice, by a whole engine frame that is
 * captured and by the camera alone into a larger texture, so both paths must agree on scale and
 * row order.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/sprite_renderer.h"
#include "engine/gfx/texture.h"
#include "engine/platform/sdl/sdl_platform.h"

namespace engine {
namespace {

// The camera, sprite renderers and the offscreen renderer agree on where things are.
TEST(EngineOffscreen, CameraViewRendersToTextureAndCapture) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The final 0 above keeps a driver already set in the environment. The variable has to be in
    // place before SDL starts its video.
    std::string error;
    auto platform = CreateSdlOffscreenPlatform({200, 100}, &error);
    ASSERT_TRUE(platform) << error;
    Engine engine(*platform);
    Scene& scene = engine.GetScene();
    GameObject& cam = scene.CreateObject("Main Camera");
    cam.GetTransform().SetPosition({0, 0, -4});
    Camera& camera = cam.AddComponent<Camera>();
    camera.orthographic_size = 5;  // 10 units high: 10 px per unit
    camera.background = Color::Black();

    auto texture = std::make_shared<Texture>(10, 10);
    texture->Fill(Color::White());
    texture->Apply();
    GameObject& square = scene.CreateObject("square");
    square.GetTransform().SetPosition({3, 2, 0});  // pivot at its lower left
    auto& r = square.AddComponent<SpriteRenderer>();
    r.sprite = Sprite::Create(texture, {0, 0, 10, 10}, {0, 0}, 10);
    // The texture is white, so multiplying by this tint gives pure red.
    r.color = {1, 0, 0, 1};

    engine.Frame();
    std::shared_ptr<Texture> shot = engine.CaptureScreen();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->Width(), 200);
    // World (3.5, 2.5) -> screen (135, 25) from the top -> texture row 100 - 1 - 25.
    const Vec2 px = camera.WorldToScreen({3.5f, 2.5f, 0});
    EXPECT_NEAR(px.x, 135, 0.5f);
    EXPECT_NEAR(px.y, 25, 0.5f);
    EXPECT_EQ(shot->GetPixel(135, 74), Color(1, 0, 0, 1));
    EXPECT_EQ(shot->GetPixel(20, 74).r, 0.0f);

    // Twice the size means 20 px per unit: x = 200 + 3.5 * 20 = 270, and 50 px above the middle is
    // row 200 - 1 - 50 = 149.
    std::shared_ptr<Texture> target = camera.RenderToTexture({400, 200});
    ASSERT_TRUE(target);
    EXPECT_EQ(target->GetPixel(270, 149), Color(1, 0, 0, 1));
}

}  // namespace
}  // namespace engine

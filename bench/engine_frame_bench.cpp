// One full frame (input, updates, routines, sorting, drawing) of a scene with 300 sprites and
// 20 UI controls, rendered by the SDL offscreen platform at 1080x1920; and the same frame on
// a platform that draws nothing: the engine's own work per frame, with the sprites turning
// every frame or standing still.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/audio/audio_mixer.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/sprite_renderer.h"
#include "engine/gfx/texture.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

namespace {

using namespace engine;

// Turns every sprite a little each frame so transforms and sorting do real work.
class Spinner : public Component {
  protected:
    void Update() override { GetTransform().Rotate(30.0f * Time::Delta()); }
};

// Time moves a 60th of a second per frame; the frame is handed over and dropped.
class NullPlatform : public Platform {
  public:
    void PollEvents(std::vector<InputEvent>&) override {}
    Vec2i ScreenSize() const override { return {1080, 1920}; }
    void Present(const DrawList&) override { now_ += 1.0 / 60.0; }
    std::shared_ptr<Texture> RenderToTexture(const DrawList&, Vec2i) override { return nullptr; }
    std::shared_ptr<Texture> CaptureScreen() override { return nullptr; }
    double Now() const override { return now_; }
    AudioMixer& Mixer() override { return mixer_; }

  private:
    double now_ = 0;
    AudioMixer mixer_;
};

void BuildScene(Engine& engine, bool spin = true) {
    Scene& scene = engine.GetScene();
    scene.Layers().SetOrder({"Tiles", "Pieces"});
    GameObject& cam = scene.CreateObject("Main Camera");
    cam.GetTransform().SetPosition({7.5f, 10, -4});
    cam.AddComponent<Camera>().orthographic_size = 10;

    auto texture = std::make_shared<Texture>(64, 64);
    texture->Fill({0.8f, 0.7f, 0.5f, 1});
    texture->Apply();
    auto sprite = Sprite::Create(texture, {0, 0, 64, 64}, {0.5f, 0.5f}, 64);
    for (int i = 0; i < 300; ++i) {
        GameObject& obj = scene.CreateObject("s" + std::to_string(i));
        obj.GetTransform().SetPosition({static_cast<float>(i % 15), static_cast<float>(i / 15), 0});
        auto& r = obj.AddComponent<SpriteRenderer>();
        r.sprite = sprite;
        r.sorting_layer = i % 2 == 0 ? "Tiles" : "Pieces";
        r.sorting_order = -(i / 15);
        r.GetMaterial().SetColor("_TeamColor", {1, 0.5f, 0.5f, 1});
        if (spin) {
            obj.AddComponent<Spinner>();
        }
    }

    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    for (int i = 0; i < 10; ++i) {
        GameObject& button = scene.CreateObject("b" + std::to_string(i), &canvas);
        button.AddComponent<Image>().color = {0.2f, 0.2f, 0.3f, 0.9f};
        button.AddComponent<Button>().Place({0.5f, 0}, {600, 120},
                                            {0, 40 + 150 * static_cast<float>(i)});
        auto& label = scene.CreateObject("t" + std::to_string(i), &button).AddComponent<Label>();
        label.Stretch();
        label.text = "Button " + std::to_string(i);
        label.color = Color::White();
    }
}

void BM_EngineFrame(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    std::unique_ptr<Platform> platform = CreateSdlOffscreenPlatform({1080, 1920}, &error);
    if (!platform) {
        state.SkipWithError(("no offscreen platform: " + error).c_str());
        return;
    }
    Engine engine(*platform);
    BuildScene(engine);
    engine.Frame();  // first frame uploads textures and renders text
    for (auto _ : state) {
        engine.Frame();
    }
    state.SetLabel("300 sprites, 20 controls, 1080x1920");
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);

void BM_EngineFrameNoDrawing(benchmark::State& state) {
    const bool spin = state.range(0) != 0;
    NullPlatform platform;
    Engine engine(platform);
    BuildScene(engine, spin);
    engine.Frame();
    for (auto _ : state) {
        engine.Frame();
    }
    state.SetLabel(spin ? "300 sprites turning, 20 controls" : "300 sprites still, 20 controls");
}
BENCHMARK(BM_EngineFrameNoDrawing)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The menu's night sky: the moon behind drifting clouds, a fairy flitting about, a village
// on the hills with flickering windows.
#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

#include "engine/core/light.h"
#include "engine/core/scene.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"
#include "scene/ui_art/raster.h"
#include "scene/ui_art/screens.h"
#include "scene/ui_art/widgets.h"
#include "ui/ambience/cloud_move.h"
#include "ui/ambience/fairy_move.h"
#include "ui/ambience/flickering_lights.h"
#include "ui/ambience/random_sprite.h"
#include "ui/ambience/scale_to_screen_shape.h"

using engine::Color;
using engine::Rect;
using engine::Vec2;
using Widgets::Spot;

namespace {

// The sky's props move in sky units of this many canvas units: the sky object is scaled by
// the inverse, and the controls below it lay out by their own offsets, so an offset of
// kSkyUnit is one unit of world position. The moon stands at x = 0.
constexpr float kSkyUnit = 250;
// Where the moon hangs: left of the title, high up.
constexpr Vec2 kMoonAnchor{0.2f, 0};

std::shared_ptr<engine::Sprite> Painted(const UiArt::Raster& r) {
    return engine::Sprite::Create(r.ToTexture(), {0, 0, r.Width(), r.Height()});
}

// Full, waning and crescent: a lit disc with the night's shadow over part of it.
std::shared_ptr<engine::Sprite> Moon(float shadow_offset) {
    constexpr int n = 160;
    UiArt::Raster r(n, n);
    r.FillCircle({80, 80}, 70, {0.96f, 0.93f, 0.8f, 1});
    for (const auto& [x, y, rad] :
         {std::tuple{58.f, 62.f, 12.f}, {98.f, 92.f, 16.f}, {70.f, 108.f, 8.f}}) {
        r.FillCircle({x, y}, rad, {0.86f, 0.83f, 0.7f, 1});
    }
    if (shadow_offset > 0) {
        r.FillShape(
            [&](float x, float y) {
                const float lit = std::hypot(x - 80, y - 80) - 70;
                const float dark = std::hypot(x - 80 + shadow_offset, y - 80) - 70;
                return std::max(lit, dark);
            },
            {0.12f, 0.15f, 0.27f, 0.93f}, {0, 0, n, n});
    }
    return Painted(r);
}

// A soft round falloff, set pixel by pixel so it shows no rings.
std::shared_ptr<engine::Sprite> Glow(int n, Color c) {
    auto texture = std::make_shared<engine::Texture>(n, n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float d = std::hypot(x + 0.5f - n / 2.0f, y + 0.5f - n / 2.0f) / (n / 2.0f);
            const float a = d >= 1 ? 0.0f : std::pow(1 - d, 2.2f);
            texture->SetPixel(x, y, {c.r, c.g, c.b, c.a * a});
        }
    }
    texture->Apply();
    return engine::Sprite::Create(texture, {0, 0, n, n});
}

std::shared_ptr<engine::Sprite> Cloud(uint32_t seed) {
    constexpr int w = 420;
    constexpr int h = 170;
    UiArt::Raster r(w, h);
    const Color shade{0.34f, 0.38f, 0.5f, 0.88f};
    const Color lit{0.55f, 0.6f, 0.72f, 0.9f};
    // Puffs along a line, larger in the middle.
    for (int i = 0; i < 7; ++i) {
        const float t = static_cast<float>(i) / 6;
        const float x = 60 + t * 300;
        const float rad =
            38 + 34 * std::sin(t * 3.14159f) + static_cast<float>((seed * 37u + i * 11u) % 13);
        r.FillCircle({x, 120 - rad * 0.6f}, rad, shade);
        r.FillCircle({x - 6, 112 - rad * 0.7f}, rad * 0.8f, lit);
    }
    r.FillRoundedRect({30, 100, 360, 46}, 23, shade);
    return Painted(r);
}

std::shared_ptr<engine::Sprite> Hills() {
    constexpr int w = 1600;
    constexpr int h = 400;
    UiArt::Raster r(w, h);
    std::vector<Vec2> far{{0, 400}, {0, 170}};
    std::vector<Vec2> near{{0, 400}, {0, 260}};
    for (int x = 0; x <= w; x += 40) {
        const float fx = static_cast<float>(x);
        far.push_back({fx, 170 + 50 * std::sin(fx / 210) + 25 * std::sin(fx / 77)});
        near.push_back({fx, 265 + 35 * std::sin(fx / 160 + 1.3f) + 14 * std::sin(fx / 53)});
    }
    far.push_back({w, 400});
    near.push_back({w, 400});
    r.FillPolygon(far, {0.1f, 0.13f, 0.22f, 1});
    // Houses of the village on the near hill, and their roofs.
    for (float x : {300.f, 352.f, 410.f, 1120.f, 1176.f}) {
        r.FillRoundedRect({x, 232, 44, 60}, 3, {0.06f, 0.07f, 0.12f, 1});
        r.FillPolygon({{x - 6, 236}, {x + 22, 206}, {x + 50, 236}}, {0.06f, 0.07f, 0.12f, 1});
    }
    r.FillPolygon(near, {0.06f, 0.07f, 0.12f, 1});
    return Painted(r);
}

// Keeps the moon's look in step with its light: the glow and the disc dim together.
class MoonShine : public engine::Component {
  public:
    engine::Ref<engine::Light> light;
    engine::Ref<engine::Image> disc;
    engine::Ref<engine::Image> glow;

  protected:
    void LateUpdate() override {
        if (!light) {
            return;
        }
        const float k = std::clamp(light->intensity, 0.0f, 1.0f);
        if (glow) {
            glow->color.a = k;
        }
        if (disc) {
            const float v = 0.55f + 0.45f * k;
            disc->color = {v, v, v, 1};
        }
    }
};

}  // namespace

void BuildMenuAmbience(engine::GameObject& backdrop) {
    engine::Scene& scene = backdrop.GetScene();
    // No control of its own: its children lay out in the backdrop's rect.
    engine::GameObject& sky = scene.CreateObject("Sky", &backdrop);
    sky.GetTransform().SetLocalScale({1 / kSkyUnit, 1 / kSkyUnit, 1});

    engine::Image& glow = Widgets::Picture(sky, "Moon Glow", Glow(420, {1, 0.95f, 0.8f, 0.55f}),
                                           {kMoonAnchor, {420, 420}, {0, 190}}, false);
    engine::Image& moon =
        Widgets::Picture(sky, "Moon", Moon(0), {kMoonAnchor, {150, 150}, {0, 190}}, false);
    // Sky props of different sizes share their anchor and centre on it.
    glow.pivot = moon.pivot = {0.5f, 0.5f};
    moon.GetGameObject().AddComponent<RandomSprite>().sprites = {Moon(0), Moon(34), Moon(70)};
    auto& light = moon.GetGameObject().AddComponent<engine::Light>();
    light.color = {0.9f, 0.92f, 1, 1};
    // It lights only the moon's own look (MoonShine), not the world behind the menu.
    light.radius = 0.01f;
    auto& shine = moon.GetGameObject().AddComponent<MoonShine>();
    shine.light = light;
    shine.disc = moon;
    shine.glow = glow;

    // Three clouds at their own heights and speeds; the one that crosses the moon dims it.
    // They start over left of any screen and run out past the right of the widest.
    const struct {
        float start_x, y, speed, scale;
        uint32_t seed;
    } clouds[] = {
        {-1.5f, 200, 0.16f, 1.0f, 1}, {3.0f, 330, 0.1f, 0.8f, 2}, {6.5f, 120, 0.13f, 0.65f, 3}};
    int index = 0;
    for (const auto& c : clouds) {
        engine::Image& cloud = Widgets::Picture(
            sky, "Cloud " + std::to_string(++index), Cloud(c.seed),
            {kMoonAnchor, {420 * c.scale, 170 * c.scale}, {c.start_x * kSkyUnit, c.y}}, false);
        cloud.pivot = {0.5f, 0.5f};
        auto& move = cloud.GetGameObject().AddComponent<CloudMove>();
        move.moon = light;
        move.range = {-4.0f, 9.0f};
        move.speed = c.speed;
    }

    engine::GameObject& hills_object = scene.CreateObject("Hills", &backdrop);
    auto& hills = hills_object.AddComponent<engine::Image>();
    hills.sprite = Hills();
    hills.raycast_target = false;
    hills.anchor_min = {0, 1};
    hills.anchor_max = {1, 1};
    hills.pivot = {0.5f, 1};
    hills.size = {0, 300};
    // Taller hills on tall phones, lower ones on wide screens.
    auto& fit = hills_object.AddComponent<ScaleToAspect>();
    fit.thres_mid = 0.5f;
    fit.thres_min = 1.2f;
    fit.max_size = 1.25f;
    fit.mid_size = 1.0f;
    fit.min_size = 0.7f;

    // Lit windows in the village, in two sets that flicker out of step.
    auto& candles = hills_object.AddComponent<FlickeringLights>();
    candles.frequency = 2.3f;
    candles.muliplier = 0.85f;
    auto& hearths = hills_object.AddComponent<FlickeringLights>();
    hearths.frequency = 1.4f;
    hearths.muliplier = 0.75f;
    const Color warm{1, 0.75f, 0.35f, 1};
    const float windows[][2] = {
        {0.2f, 0.7f}, {0.235f, 0.72f}, {0.27f, 0.68f}, {0.71f, 0.7f}, {0.745f, 0.71f}};
    for (size_t i = 0; i < std::size(windows); ++i) {
        engine::Image& window = Widgets::Picture(hills_object, "Window", Glow(64, warm),
                                                 {{windows[i][0], windows[i][1]}, {64, 64}}, false);
        (i % 2 == 0 ? candles : hearths).lights.emplace_back(window);
    }

    // The fairy loops over the lower sky, resting a second at each turn.
    constexpr Vec2 kFairyAnchor{0.5f, 0.8f};
    engine::Image& fairy = Widgets::Picture(sky, "Fairy", Glow(90, {0.75f, 1, 0.85f, 1}),
                                            {kFairyAnchor, {90, 90}, {-380, -60}}, false);
    fairy.pivot = {0.5f, 0.5f};
    auto& flight = fairy.GetGameObject().AddComponent<FairyMove>();
    const Vec2 turns[] = {{-120, -200}, {220, -110}, {420, -260}, {120, 20}, {-380, -60}};
    for (const Vec2& turn : turns) {
        engine::GameObject& point = scene.CreateObject("Waypoint", &sky);
        point.GetTransform().SetLocalPosition({turn.x, turn.y, 0});
        flight.path.emplace_back(point);
    }
    // A leg of about 1.3 sky units in 1.6 s: a frame moves it well under twice the threshold.
    flight.speed = 0.6f;
    flight.threshold = 0.08f;
}

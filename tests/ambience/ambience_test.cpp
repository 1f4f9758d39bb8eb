// The menu's and the board's decorations, stepped frame by frame on the headless backend.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/light.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/sprite_renderer.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/ui/image.h"
#include "ui/ambience/alert_manager.h"
#include "ui/ambience/cloud_move.h"
#include "ui/ambience/fairy_move.h"
#include "ui/ambience/flickering_lights.h"
#include "ui/ambience/loading_animation.h"
#include "ui/ambience/random_spread_prop.h"
#include "ui/ambience/random_sprite.h"
#include "ui/ambience/randomize_bg.h"
#include "ui/ambience/scale_to_screen_shape.h"

namespace {

// Frames of 1/60 s; a cloud at 6 units per second moves 0.1 a frame.
constexpr double kFrame = 1.0 / 60.0;

// One Step both starts and moves the cloud, so each case shows a single frame. The cloud flies 3
// units above the moon and still darkens it fully at x 0, so only the distance along x counts. At
// 0.5 the light is 0.8 x 0.5 = 0.4, and at -0.6 it is 0.8 x 0.6 = 0.48.
TEST(CloudMove, DriftsStartsOverAndDimsTheMoonNearIt) {
    const struct {
        float x;  // before the frame
        float after;
        float intensity;  // the moon's, which starts at 0.8
    } cases[] = {
        {0.4f, 0.5f, 0.4f},     // half a unit from the moon: half its light
        {-0.7f, -0.6f, 0.48f},  // on either side
        {-0.1f, 0.0f, 0.0f},    // centred on it: dark
        {1.5f, 1.6f, 0.8f},     // farther than a unit: left alone
        {9.95f, -10, 0.8f},     // past the end: starts over in the same frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        engine::HeadlessDriver driver({1080, 1920}, kFrame);
        engine::Scene& scene = driver.GetScene();
        auto& moon = scene.CreateObject("Moon").AddComponent<engine::Light>();
        moon.intensity = 0.8f;
        engine::GameObject& object = scene.CreateObject("Cloud");
        object.GetTransform().SetPosition({c.x, 3, 0.5f});
        auto& cloud = object.AddComponent<CloudMove>();
        cloud.moon = moon;
        // From 9.95 a frame leads to 10.05, past the upper end, and the cloud is put at -10
        // exactly, without carrying over the extra 0.05.
        cloud.range = {-10, 10};
        cloud.speed = 6;
        driver.Step();
        const engine::Vec3 p = object.GetTransform().Position();
        EXPECT_NEAR(p.x, c.after, 1e-4f);
        EXPECT_FLOAT_EQ(p.y, 3);
        EXPECT_FLOAT_EQ(p.z, 0.5f);
        EXPECT_NEAR(moon.intensity, c.intensity, 1e-4f);
    }
}

// The light must be worked out from the intensity held at the start. Scaling the dimmed value
// again each frame would drive it towards zero, and it would not come back on the far side.
TEST(CloudMove, DimmingFollowsTheLightAtStartNotTheDimmedOne) {
    engine::HeadlessDriver driver({1080, 1920}, kFrame);
    engine::Scene& scene = driver.GetScene();
    auto& moon = scene.CreateObject("Moon").AddComponent<engine::Light>();
    moon.intensity = 2;
    engine::GameObject& object = scene.CreateObject("Cloud");
    object.GetTransform().SetPosition({-0.95f, 0, 0});
    auto& cloud = object.AddComponent<CloudMove>();
    cloud.moon = moon;
    cloud.range = {-5, 5};
    cloud.speed = 3;  // 0.05 a frame
    // Across the moon and out the other side: darkest in the middle, back to 2 x 0.95.
    float darkest = 2;
    // 38 frames of 0.05 cover 1.9 units, from -0.95 to 0.95.
    for (int i = 0; i < 38; ++i) {
        driver.Step();
        darkest = std::min(darkest, moon.intensity);
    }
    EXPECT_NEAR(object.GetTransform().Position().x, 0.95f, 1e-3f);
    // Even if rounding puts the nearest frame 0.05 off the centre, the light there is 2 x 0.05 =
    // 0.1, just under the bound.
    EXPECT_LT(darkest, 0.11f);
    EXPECT_NEAR(moon.intensity, 2 * 0.95f, 1e-2f);
}

// A fairy with its waypoints in a scene of its own. Nothing has been stepped when the constructor
// returns, so a test must Step once to start the flight.
struct Fairy {
    engine::HeadlessDriver driver{{1080, 1920}, kFrame};
    FairyMove* move = nullptr;
    engine::GameObject* object = nullptr;

    explicit Fairy(std::initializer_list<engine::Vec3> waypoints, float speed) {
        engine::Scene& scene = driver.GetScene();
        object = &scene.CreateObject("Fairy");
        move = &object->AddComponent<FairyMove>();
        move->speed = speed;
        // Waypoints are objects in the scene, and the path refers to them in the order given.
        for (const engine::Vec3& w : waypoints) {
            engine::GameObject& point = scene.CreateObject("Waypoint");
            point.GetTransform().SetPosition(w);
            move->path.emplace_back(point);
        }
    }
    engine::Vec3 At() const { return object->GetTransform().Position(); }
};

// Measured in the plane; a difference in z is left out.
float Distance(engine::Vec3 a, engine::Vec3 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// At speed 2 a leg lasts 0.5 s, whether it is 6 units long or 1, and a rest lasts 1 s. Counted
// from the start, the first leg ends at about 0.5 s, the rest at 1.5, the second leg at 2.0 and
// its rest at 3.0. The checks fall at 0.45, 0.55, 1.45, 1.6, 2.1, 3.2 and 3.75 s, a little to one
// side of each change, so a frame more or less does not matter.
TEST(FairyMove, EachLegTakesOneOverSpeedSecondsWhateverItsLengthThenAPause) {
    // A long leg and a short one, at two legs a second.
    Fairy fairy({{6, 0, 0}, {6, 1, 0}}, 2);
    fairy.driver.Step();  // start
    fairy.driver.RunFor(0.45);
    EXPECT_FALSE(fairy.move->Pausing());
    EXPECT_GT(Distance(fairy.At(), {6, 0, 0}), 0.1f);
    fairy.driver.RunFor(0.1);
    EXPECT_LE(Distance(fairy.At(), {6, 0, 0}), 0.1f);
    EXPECT_TRUE(fairy.move->Pausing());
    // A second's rest in place, then the next leg in the same half second.
    const engine::Vec3 rest = fairy.At();
    fairy.driver.RunFor(0.9);
    // Exactly equal, not just near: a resting fairy does not drift.
    EXPECT_EQ(fairy.At(), rest);
    // The index moves on when the rest ends, not on arrival.
    EXPECT_EQ(fairy.move->Index(), 0);
    fairy.driver.RunFor(0.15);
    EXPECT_EQ(fairy.move->Index(), 1);
    fairy.driver.RunFor(0.5);
    EXPECT_LE(Distance(fairy.At(), {6, 1, 0}), 0.1f);
    // After the last waypoint the path starts over with the first.
    fairy.driver.RunFor(1.1);
    EXPECT_EQ(fairy.move->Index(), 0);
    fairy.driver.RunFor(0.55);
    EXPECT_LE(Distance(fairy.At(), {6, 0, 0}), 0.1f);
}

// With a single waypoint the next one is the same again, so the fairy flies from the point to
// itself. That must not move it or leave it stuck in flight or at rest.
TEST(FairyMove, OneWaypointFlyThereThenRestAgainAndAgain) {
    Fairy fairy({{2, 2, 0}}, 1);
    fairy.driver.Step();
    fairy.driver.RunFor(1.05);
    EXPECT_LE(Distance(fairy.At(), {2, 2, 0}), 0.1f);
    const engine::Vec3 rest = fairy.At();
    int pauses = 0;
    bool was_pausing = false;
    for (int i = 0; i < 4 * 60; ++i) {
        fairy.driver.Step();
        // Only the change from flying to resting is counted. was_pausing starts out false, so a
        // rest already under way counts as the first.
        if (fairy.move->Pausing() && !was_pausing) {
            ++pauses;
        }
        was_pausing = fairy.move->Pausing();
        EXPECT_EQ(fairy.At(), rest);
    }
    // About one rest a second, in place.
    EXPECT_GE(pauses, 3);
    EXPECT_EQ(fairy.move->Index(), 0);
}

// With muliplier 1 and frequency 2 the value at t is (1 + sin 2t + cos 2t) / 2. At 0 that is (1 +
// 0 + 1) / 2 = 1. The peak is about 1.21 and the trough about -0.21, so AlphaAt does not clamp to
// 0 .. 1.
TEST(FlickeringLights, AlphaIsTheScaledSineAndCosineAndHoldsAtFrequencyZero) {
    FlickeringLights lights;
    lights.muliplier = 1;
    lights.frequency = 2;
    EXPECT_NEAR(lights.AlphaAt(0), 1, 1e-6f);
    // Peak and trough of sin + cos: (1 +- sqrt 2) / 2.
    EXPECT_NEAR(lights.AlphaAt(M_PI / 8), (1 + std::sqrt(2.0)) / 2, 1e-5);
    EXPECT_NEAR(lights.AlphaAt(5 * M_PI / 8), (1 - std::sqrt(2.0)) / 2, 1e-5);

    engine::HeadlessDriver driver({1080, 1920}, kFrame);
    engine::GameObject& object = driver.GetScene().CreateObject("Lights");
    auto& image = object.AddComponent<engine::Image>();
    image.color = {0.2f, 0.4f, 0.6f, 1};
    auto& flicker = object.AddComponent<FlickeringLights>();
    flicker.lights.emplace_back(image);
    // At frequency 0 the sine stays 0 and the cosine 1, so the alpha is muliplier itself at any
    // time. The colour's other channels must come through unchanged.
    flicker.frequency = 0;
    flicker.muliplier = 0.7f;
    driver.RunFor(1);
    EXPECT_FLOAT_EQ(image.color.a, 0.7f);
    EXPECT_FLOAT_EQ(image.color.r, 0.2f);
    EXPECT_FLOAT_EQ(image.color.b, 0.6f);
}

// The frames last 1/60 s but the turning goes by fixed steps of 0.02 s, so the two do not line up
// at the end. One step is 90 x 0.02 = 1.8 degrees, and the tolerance of 1.9 allows for just one.
TEST(LoadingAnimation, TurnsAtItsSpeedInFixedSteps) {
    engine::HeadlessDriver driver({1080, 1920}, kFrame);
    engine::GameObject& object = driver.GetScene().CreateObject("Spinner");
    auto& spin = object.AddComponent<LoadingAnimation>();
    EXPECT_FLOAT_EQ(spin.speed, 6);
    spin.speed = 90;
    driver.RunFor(2);
    // Two seconds of 0.02 s steps at 90 degrees a second, within a step.
    EXPECT_NEAR(object.GetTransform().LocalRotation(), 180, 1.9f);
}

// With one sprite to choose from, the random pick is settled and can be compared.
TEST(RandomizeBg, LaysOneNamedTilePerSquareOnTheBackgroundLayer) {
    engine::HeadlessDriver driver({1080, 1920}, kFrame);
    engine::Scene& scene = driver.GetScene();
    auto stone = std::make_shared<engine::Sprite>();
    auto& bg = scene.CreateObject("Floor").AddComponent<RandomizeBg>();
    bg.bg_tiles = {stone};
    bg.x = 2;
    bg.y = 6;
    bg.width = 3;
    bg.height = 2;
    driver.Step();
    engine::GameObject* background = scene.Find("Background");
    ASSERT_NE(background, nullptr);
    // The tiles hang under a new object at the root of the scene, not under the one that carries
    // the component.
    EXPECT_EQ(background->GetTransform().Parent(), nullptr);
    ASSERT_EQ(background->GetTransform().ChildCount(), 6);
    // Row by row, column first in the name.
    const char* names[] = {"2_6", "3_6", "4_6", "2_7", "3_7", "4_7"};
    // Tile 4, for example, lies in column 2 + 4 % 3 = 3 and row 6 + 4 / 3 = 7, and is named "3_7".
    for (int i = 0; i < 6; ++i) {
        engine::GameObject& tile = background->GetTransform().GetChild(i)->GetGameObject();
        EXPECT_EQ(tile.Name(), names[i]);
        EXPECT_EQ(tile.GetTransform().Position(),
                  (engine::Vec3{static_cast<float>(2 + i % 3), static_cast<float>(6 + i / 3), 0}));
        auto* renderer = tile.GetComponent<engine::SpriteRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->sprite, stone);
        EXPECT_EQ(renderer->sorting_layer, "Background");
    }
}

TEST(RandomizeBg, AGridOfWidthOrHeightZeroLeavesTheBackgroundEmpty) {
    for (const auto& [w, h] : {std::pair{0, 5}, std::pair{5, 0}}) {
        engine::HeadlessDriver driver({1080, 1920}, kFrame);
        engine::Scene& scene = driver.GetScene();
        auto& bg = scene.CreateObject("Floor").AddComponent<RandomizeBg>();
        bg.bg_tiles = {std::make_shared<engine::Sprite>()};
        bg.width = w;
        bg.height = h;
        // Counted with the floor object already there, so the one object added is the empty
        // "Background".
        const size_t before = scene.ObjectCount();
        driver.Step();
        engine::GameObject* background = scene.Find("Background");
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->GetTransform().ChildCount(), 0);
        EXPECT_EQ(scene.ObjectCount(), before + 1);
    }
}

// x and y name the upper left corner: the area runs right from -2 to 2 and down from 5 to 2.
// Spread and Remove act at once, since no frame is stepped in this test.
TEST(RandomSpreadProp, SpreadsScaledCopiesOverItsAreaAndRemoveTakesThemAway) {
    engine::HeadlessDriver driver({1080, 1920}, kFrame);
    engine::Scene& scene = driver.GetScene();
    auto tmpl = std::make_shared<engine::Template>();
    tmpl->build = [](engine::Scene& s) -> engine::GameObject& {
        engine::GameObject& prop = s.CreateObject("Prop");
        prop.AddComponent<engine::SpriteRenderer>();
        // Turned on purpose: the copies must come out with rotation 0, whatever the template had.
        prop.GetTransform().SetRotation(40);
        return prop;
    };
    engine::GameObject& holder = scene.CreateObject("Props");
    auto& spread = holder.AddComponent<RandomSpreadProp>();
    spread.Remove();  // nothing yet: nothing happens
    EXPECT_EQ(holder.GetTransform().ChildCount(), 0);
    spread.props = {tmpl};
    spread.x = -2;
    spread.y = 5;
    spread.width = 4;
    spread.height = 3;
    spread.size_range = {0.5f, 1.5f};
    spread.num_props = 200;
    // The generator is shared by the whole program, so it is seeded here to make the spread the
    // same on each run.
    engine::Random::Shared().Seed(9);
    spread.Spread();
    ASSERT_EQ(holder.GetTransform().ChildCount(), 200);
    int flipped = 0;
    for (const engine::Transform* child : holder.GetTransform().Children()) {
        const engine::Vec3 p = child->Position();
        EXPECT_GE(p.x, -2);
        EXPECT_LE(p.x, 2);
        EXPECT_GE(p.y, 2);
        EXPECT_LE(p.y, 5);
        EXPECT_EQ(p.z, 0);
        EXPECT_EQ(child->Rotation(), 0);
        const engine::Vec3 s = child->LocalScale();
        // One random factor serves both axes, so a prop keeps its proportions; z stays at 1.
        EXPECT_EQ(s.x, s.y);
        EXPECT_EQ(s.z, 1);
        EXPECT_GE(s.x, 0.5f);
        EXPECT_LE(s.x, 1.5f);
        flipped += child->GetGameObject().GetComponent<engine::SpriteRenderer>()->flip_x ? 1 : 0;
    }
    // About half flipped.
    EXPECT_GT(flipped, 70);
    EXPECT_LT(flipped, 130);
    spread.Remove();
    EXPECT_EQ(holder.GetTransform().ChildCount(), 0);
}

// The same component serves both kinds of host and finds the one on its own object. The image may
// get either sprite; the renderer has just one to get, so its result is certain.
TEST(RandomSprite, ShowsOneOfItsSpritesOnTheImageOrRenderer) {
    engine::HeadlessDriver driver({1080, 1920}, kFrame);
    engine::Scene& scene = driver.GetScene();
    const auto a = std::make_shared<engine::Sprite>();
    const auto b = std::make_shared<engine::Sprite>();
    auto& image = scene.CreateObject("Moon").AddComponent<engine::Image>();
    image.GetGameObject().AddComponent<RandomSprite>().sprites = {a, b};
    auto& renderer = scene.CreateObject("Stone").AddComponent<engine::SpriteRenderer>();
    renderer.GetGameObject().AddComponent<RandomSprite>().sprites = {b};
    driver.Step();
    EXPECT_TRUE(image.sprite == a || image.sprite == b);
    EXPECT_EQ(renderer.sprite, b);
}

// The aspect is width over height: 0.45, 0.5625 and 1.78 for the three screens. Against thresholds
// of 0.5 and 1.2 they fall into the three bands in turn.
TEST(ScaleToAspect, PicksTheSizeForTheScreensAspect) {
    ScaleToAspect defaults;
    // Without any settings the factor is 1 in each band, so a new component changes nothing.
    for (float aspect : {0.45f, 0.5625f, 1.78f}) {
        EXPECT_EQ(defaults.FactorFor(aspect), 1) << aspect;
    }
    const struct {
        engine::Vec2i screen;
        float height;
    } cases[] = {
        {{900, 2000}, 130},   // 9 : 20, tallest: max_size
        {{1080, 1920}, 100},  // 9 : 16, over thres_mid: mid_size
        {{1920, 1080}, 70},   // landscape, over thres_min: min_size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.x);
        engine::HeadlessDriver driver(c.screen, kFrame);
        engine::GameObject& object = driver.GetScene().CreateObject("Hills");
        auto& image = object.AddComponent<engine::Image>();
        image.size = {400, 100};
        auto& fit = object.AddComponent<ScaleToAspect>();
        fit.thres_mid = 0.5f;
        fit.thres_min = 1.2f;
        fit.max_size = 1.3f;
        fit.mid_size = 1;
        fit.min_size = 0.7f;
        driver.Step();
        // Only the height is scaled, here from 100 by 1.3, 1 or 0.7; the width stays as it was.
        EXPECT_FLOAT_EQ(image.size.x, 400);
        EXPECT_FLOAT_EQ(image.size.y, c.height);
    }
}

TEST(AlertManager, JoinsItsItemAndTheEventsMessage) {
    engine::HeadlessDriver driver({1080, 1920}, kFrame);
    engine::GameObject& dice = driver.GetScene().CreateObject("Dice");
    auto& alerts = dice.AddComponent<AlertManager>();
    alerts.item = "dice";
    std::vector<std::string> heard;
    // Catches the joined name, which is the item, an underscore and the message.
    alerts.fallback = [&heard](const std::string& alert) { heard.push_back(alert); };
    driver.Step();
    // What an animation event does: the handler named "Alerts".
    EXPECT_TRUE(dice.SendMessage("Alerts", "finished"));
    EXPECT_TRUE(dice.SendMessage("Alerts", "bounced"));
    EXPECT_EQ(heard, (std::vector<std::string>{"dice_finished", "dice_bounced"}));
}

}  // namespace

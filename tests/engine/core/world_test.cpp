/*
 * Checks how objects are placed, found and drawn in a scene: transforms, box colliders, sprites,
 * the camera, lights and particles. A test builds objects in the scene of a headless driver.
 * Transforms, colliders and camera conversions answer at once, while drawing and the passing of
 * time need a Step, after which the test reads the draw list of the last presented frame.
 * Physics2D and Camera::Main are static calls that find the objects of the current scene, so a
 * driver has to be alive when they are used. World y grows upward, unlike screen y.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/box_collider_2d.h"
#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/light.h"
#include "engine/core/particle_system.h"
#include "engine/core/physics_2d.h"
#include "engine/core/scene.h"
#include "engine/core/sprite_renderer.h"
#include "engine/gfx/texture.h"
#include "engine/platform/headless/headless_driver.h"

namespace engine {
namespace {

// Compares with a small tolerance, since turning by an angle leaves rounding errors in the
// coordinates.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(EngineTransform, WorldFollowsParentRotationAndScale) {
    HeadlessDriver driver;
    Scene& scene = driver.GetScene();
    GameObject& parent = scene.CreateObject("p");
    parent.GetTransform().SetPosition({1, 2, 0});
    parent.GetTransform().SetLocalRotation(90);
    parent.GetTransform().SetLocalScale({2, 2, 1});
    GameObject& child = scene.CreateObject("c", &parent);
    // Scale comes first, then rotation, then the parent's position: {1, 0} becomes {2, 0}, then
    // {0, 2}, then {1, 4}.
    child.GetTransform().SetLocalPosition({1, 0, 0});
    // +90 degrees turns +x onto +y.
    ExpectNear(child.GetTransform().Position(), {1, 4, 0});
    EXPECT_FLOAT_EQ(child.GetTransform().Rotation(), 90);

    // SetPosition takes a world point, so the parent's scale and rotation have to be undone to
    // find the local one.
    child.GetTransform().SetPosition({0, 0, 0});
    ExpectNear(child.GetTransform().Position(), {0, 0, 0});
    // The same path backwards: {1, 4} less {1, 2} is {0, 2}, turned back it is {2, 0}, and halved
    // it is {1, 0}.
    ExpectNear(parent.GetTransform().InverseTransformPoint({1, 4, 0}), {1, 0, 0});
}

TEST(EngineTransform, ReparentingKeepsWorldOrLocalAndOrdersChildren) {
    HeadlessDriver driver;
    Scene& scene = driver.GetScene();
    GameObject& a = scene.CreateObject("a");
    a.GetTransform().SetPosition({5, 0, 0});
    GameObject& b = scene.CreateObject("b");
    b.GetTransform().SetPosition({7, 1, 0});
    // By default the world position is kept and the local one is recomputed: {7, 1} less the
    // parent's {5, 0} gives {2, 1}.
    b.GetTransform().SetParent(&a.GetTransform());
    ExpectNear(b.GetTransform().Position(), {7, 1, 0});
    ExpectNear(b.GetTransform().LocalPosition(), {2, 1, 0});

    GameObject& c = scene.CreateObject("c");
    c.GetTransform().SetLocalPosition({1, 1, 0});
    // Passing false keeps the local position instead, so the object moves in the world to {1, 1} +
    // {5, 0} = {6, 1}.
    c.GetTransform().SetParent(&a.GetTransform(), false);
    ExpectNear(c.GetTransform().Position(), {6, 1, 0});
    EXPECT_EQ(a.GetTransform().GetChild(0), &b.GetTransform());
    // Moving c to the front pushes b from index 0 to 1.
    c.GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(a.GetTransform().GetChild(0), &c.GetTransform());
    EXPECT_EQ(b.GetTransform().SiblingIndex(), 1);

    // A cycle is refused.
    a.GetTransform().SetParent(&c.GetTransform());
    EXPECT_EQ(a.GetTransform().Parent(), nullptr);
}

class EnginePhysics : public testing::Test {
  protected:
    // With the default size and offset the box reaches from the object's position one unit right
    // and up, like a board square: at {2, 3} it covers x 2 to 3 and y 3 to 4.
    BoxCollider2D& Box(Vec3 position, int layer, Vec2 size = {1, 1}, Vec2 offset = {0.5f, 0.5f}) {
        GameObject& obj = driver.GetScene().CreateObject("box");
        obj.GetTransform().SetPosition(position);
        auto& c = obj.AddComponent<BoxCollider2D>();
        c.layer = layer;
        c.size = size;
        c.offset = offset;
        return c;
    }
    HeadlessDriver driver;
};

TEST_F(EnginePhysics, OverlapPointHonoursMasksAndOrder) {
    BoxCollider2D& tile = Box({2, 3, 0}, 8);
    BoxCollider2D& piece = Box({2, 3, 0}, 9);
    struct Case {
        Vec2 point;
        LayerMask mask;
        BoxCollider2D* expected;
    };
    // The lower and left edges count as inside and the right edge does not, so a point shared by
    // two neighbouring squares belongs to one of them.
    const Case cases[] = {
        {{2.5f, 3.5f}, LayerBit(8), &tile},
        {{2.5f, 3.5f}, LayerBit(9), &piece},
        {{2.5f, 3.5f}, LayerBit(8) | LayerBit(9), &tile},  // first enabled wins
        {{2.5f, 3.5f}, LayerBit(1), nullptr},
        {{2.0f, 3.0f}, LayerBit(8), &tile},    // lower-left edge is inside
        {{3.0f, 3.5f}, LayerBit(8), nullptr},  // right edge belongs to the next square
        {{1.9f, 3.5f}, kAllLayers, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Physics2D::OverlapPoint(c.point, c.mask), c.expected)
            << c.point.x << "," << c.point.y << " mask " << c.mask;
    }
    // Without a mask both layers are searched, and both boxes on the square are returned.
    EXPECT_EQ(Physics2D::OverlapPointAll({2.5f, 3.5f}).size(), 2u);
}

TEST_F(EnginePhysics, DisabledInactiveAndDestroyedCollidersAreIgnored) {
    BoxCollider2D& a = Box({0, 0, 0}, 0);
    BoxCollider2D& b = Box({0, 0, 0}, 0);
    BoxCollider2D& c = Box({0, 0, 0}, 0);
    a.SetEnabled(false);
    b.GetGameObject().SetActive(false);
    // The first two boxes are out, one by its own switch and one through its object, so the third
    // must be found although it was created last.
    EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0.5f}), &c);
    // Takes effect at once, so the query below needs no frame in between.
    driver.GetScene().DestroyImmediate(c.GetGameObject());
    EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0.5f}), nullptr);
}

TEST_F(EnginePhysics, CollidersTurnAndScaleWithTheirObject) {
    // Centred on its object, the box reaches 1 to either side and 0.5 up and down. Turned by 90
    // degrees it reaches 0.5 sideways and 1 upward, so {0.2, 0.9} is inside and {0.9, 0.2} is not.
    BoxCollider2D& c = Box({0, 0, 0}, 0, {2, 1}, {0, 0});
    c.GetTransform().SetLocalRotation(90);
    EXPECT_TRUE(c.OverlapPoint({0.2f, 0.9f}));
    EXPECT_FALSE(c.OverlapPoint({0.9f, 0.2f}));
    c.GetTransform().SetLocalRotation(0);
    // Doubled, the box reaches 2 sideways and 1 upward. The point {1.9, 0.9} would be outside at
    // scale 1.
    c.GetTransform().SetLocalScale({2, 2, 1});
    EXPECT_TRUE(c.OverlapPoint({1.9f, 0.9f}));
}

std::shared_ptr<Sprite> TestSprite(int w, int h, float ppu = 100) {
    auto texture = std::make_shared<Texture>(w, h);
    texture->Fill(Color::White());
    return Sprite::Create(texture, {0, 0, w, h}, {0.5f, 0.5f}, ppu);
}

TEST(EngineRendering, DrawListSortsByLayerOrderThenDepth) {
    HeadlessDriver driver;
    Scene& scene = driver.GetScene();
    scene.Layers().SetOrder({"Background", "Default", "Pieces"});
    auto make = [&](const char* layer, int order, float z, Color c) {
        GameObject& o = scene.CreateObject("s");
        o.GetTransform().SetPosition({0, 0, z});
        auto& r = o.AddComponent<SpriteRenderer>();
        r.sprite = TestSprite(100, 100);
        r.sorting_layer = layer;
        r.sorting_order = order;
        r.color = c;
        return &r;
    };
    const Color c1{1, 0, 0, 1}, c2{0, 1, 0, 1}, c3{0, 0, 1, 1}, c4{1, 1, 0, 1}, c5{0, 1, 1, 1};
    make("Pieces", -3, 0, c1);
    make("Background", 5, 0, c2);
    make("Pieces", -5, 0, c3);
    make("Unknown", 0, -1, c4);  // draws on Default
    make("Default", 0, 2, c5);   // farther, so first within equal order
    driver.Step();
    const auto& world = driver.GetPlatform().LastPresented().world;
    ASSERT_EQ(world.size(), 5u);
    // The layer outranks the order: c2 comes first with order 5 because Background is the first
    // layer. On Default the depth decides, z 2 before z -1. On Pieces order -5 comes before -3.
    const Color expected[] = {c2, c5, c4, c3, c1};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(world[i].color, expected[i]) << i;
    }
}

TEST(EngineRendering, SpriteCornersMaterialTintAndFlips) {
    HeadlessDriver driver;
    GameObject& o = driver.GetScene().CreateObject("s");
    o.GetTransform().SetPosition({3, 4, 0});
    o.GetTransform().SetLocalScale({2, 1, 1});
    auto& r = o.AddComponent<SpriteRenderer>();
    r.sprite = TestSprite(100, 50);
    r.flip_x = true;
    r.color = {1, 1, 1, 0.5f};
    r.GetMaterial().SetColor("_TeamColor", {1, 0, 0, 1});
    driver.Step();
    const DrawItem& item = driver.GetPlatform().LastPresented().world.at(0);
    // The sprite is 1 x 0.5 units, doubled in width and centred on {3, 4}, so it covers x 2 to 4
    // and y 3.75 to 4.25. Corner 0 is the lower left and corner 2 the upper right; the flip is
    // passed on as a flag and does not swap them.
    EXPECT_EQ(item.corners[0], Vec2(2, 3.75f));
    EXPECT_EQ(item.corners[2], Vec2(4, 4.25f));
    // The renderer's colour and the material's team colour are multiplied: {1, 1, 1, 0.5} by {1,
    // 0, 0, 1}.
    EXPECT_EQ(item.color, Color(1, 0, 0, 0.5f));
    EXPECT_TRUE(item.flip_x);
}

TEST(EngineRendering, MaterialIsCopiedPerRenderer) {
    HeadlessDriver driver;
    auto shared = std::make_shared<Material>();
    shared->SetColor("_TeamColor", Color::White());
    auto& a = driver.GetScene().CreateObject("a").AddComponent<SpriteRenderer>();
    auto& b = driver.GetScene().CreateObject("b").AddComponent<SpriteRenderer>();
    a.SetSharedMaterial(shared);
    b.SetSharedMaterial(shared);
    // GetMaterial gives the renderer a copy of its own, so the change must not reach b, which was
    // set up from the same material.
    a.GetMaterial().SetColor("_TeamColor", {0, 0, 1, 1});
    EXPECT_EQ(b.GetMaterial().GetColor("_TeamColor"), Color::White());
    EXPECT_EQ(a.GetMaterial().GetColor("_TeamColor"), Color(0, 0, 1, 1));
}

TEST(EngineRendering, CameraConvertsBetweenScreenAndWorld) {
    HeadlessDriver driver({1080, 1920});
    GameObject& cam_obj = driver.GetScene().CreateObject("Main Camera");
    cam_obj.GetTransform().SetPosition({4.5f, 4.5f, -4});
    Camera& cam = cam_obj.AddComponent<Camera>();
    // This is half the visible height, so 1920 pixels show 16 units, or 120 pixels to a unit.
    cam.orthographic_size = 8;
    EXPECT_EQ(Camera::Main(), &cam);
    const Vec3 centre = cam.ScreenToWorld({540, 960});
    EXPECT_NEAR(centre.x, 4.5f, 1e-4);
    EXPECT_NEAR(centre.y, 4.5f, 1e-4);
    // The top of the screen is `size` units above the camera.
    EXPECT_NEAR(cam.ScreenToWorld({540, 0}).y, 12.5f, 1e-3);
    // The point is 3.5 units left of the camera and 2.5 below it, which gives about {540 - 420,
    // 960 + 300} = {120, 1260}. Converting back has to return the same world point.
    const Vec2 back = cam.WorldToScreen({1, 2, 0});
    const Vec3 round_trip = cam.ScreenToWorld(back);
    EXPECT_NEAR(round_trip.x, 1, 1e-3);
    EXPECT_NEAR(round_trip.y, 2, 1e-3);
    driver.Step();
    EXPECT_EQ(driver.GetPlatform().LastPresented().view.half_height, 8);
}

TEST(EngineRendering, CameraSafeAreaIsCutToTheScreenAndNeverEmpty) {
    HeadlessDriver driver({1080, 1920});
    Camera& cam = driver.GetScene().CreateObject("Main Camera").AddComponent<Camera>();
    const Rect whole{0, 0, 1080, 1920};
    // With no safe_area function set, the whole screen is used.
    EXPECT_EQ(cam.SafeArea(), whole);
    struct Case {
        Rect given;
        Rect safe;
    } cases[] = {
        {{0, 400, 1080, 1368}, {0, 400, 1080, 1368}},
        {{-50, 1800, 200, 400}, {0, 1800, 150, 120}},  // reaching off the screen
        {{100, 100, 0, 500}, whole},                   // empty
        {{2000, 0, 300, 300}, whole},                  // off the screen
    };
    for (const Case& c : cases) {
        // The function is given the screen size in pixels, and its answer is cut to the screen. In
        // the second case x -50 to 150 becomes 0 to 150, and y 1800 to 2200 becomes 1800 to 1920.
        cam.safe_area = [&c](Vec2i screen) {
            EXPECT_EQ(screen, (Vec2i{1080, 1920}));
            return c.given;
        };
        EXPECT_EQ(cam.SafeArea(), c.safe);
    }
}

TEST(EngineRendering, LightsTintSpritesWithinTheirRadius) {
    HeadlessDriver driver;
    Scene& scene = driver.GetScene();
    scene.ambient_light = {0.2f, 0.2f, 0.2f, 1};
    auto& near = scene.CreateObject("near").AddComponent<SpriteRenderer>();
    near.sprite = TestSprite(10, 10);
    GameObject& far_obj = scene.CreateObject("far");
    far_obj.GetTransform().SetPosition({10, 0, 0});
    far_obj.AddComponent<SpriteRenderer>().sprite = TestSprite(10, 10);
    GameObject& light_obj = scene.CreateObject("moon");
    light_obj.GetTransform().SetPosition({1, 0, 0});
    Light& light = light_obj.AddComponent<Light>();
    // The light fades evenly to nothing at its radius. The near sprite is 1 away, so it gets 1 -
    // 1/2 = 0.5 of the light; the far one is 9 away and keeps just the ambient 0.2.
    light.radius = 2;
    light.intensity = 1;
    driver.Step();
    // Both sprites have equal layer, order and depth, so they are drawn in the order they were
    // created, near first.
    const auto& world = driver.GetPlatform().LastPresented().world;
    EXPECT_NEAR(world[0].color.r, 0.7f, 1e-4);  // 0.2 ambient + half the light
    EXPECT_NEAR(world[1].color.r, 0.2f, 1e-4);
    light.intensity = 0;
    driver.Step();
    EXPECT_NEAR(driver.GetPlatform().LastPresented().world[0].color.r, 0.2f, 1e-4);
}

TEST(EngineParticles, BurstLivesItsLifetimeThenStopsPlaying) {
    HeadlessDriver driver({100, 100}, 0.1);
    auto& ps = driver.GetScene().CreateObject("dust").AddComponent<ParticleSystem>();
    // Set before the first frame, so the system stays still until Play is called.
    ps.play_on_awake = false;
    ps.bursts = {{0, 12}, {0.25f, 3}};
    ps.duration = 0.5f;
    // Equal limits take the chance out of the lifetime, so the counts below are exact.
    ps.lifetime_min = ps.lifetime_max = 0.6f;
    ps.seed = 7;
    EXPECT_FALSE(ps.IsPlaying());
    ps.Play();
    // The burst at time 0 comes out within Play itself, before a frame has run.
    EXPECT_EQ(ps.ParticleCount(), 12);
    // Three frames of 0.1 s reach 0.3 s, past the second burst at 0.25 s, so 12 + 3 particles are
    // alive.
    driver.Step(3);
    EXPECT_EQ(ps.ParticleCount(), 15);
    EXPECT_EQ(driver.GetPlatform().LastPresented().world.size(), 15u);
    // Past the duration nothing new comes, but particles still live.
    driver.Step(3);
    EXPECT_FALSE(ps.IsEmitting());
    EXPECT_TRUE(ps.IsPlaying());
    // This reaches 1.0 s. The second burst lives until about 0.25 + 0.6 = 0.85 s, so nothing is
    // left and playing ends.
    driver.Step(4);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsPlaying());
}

TEST(EngineParticles, ContinuousRateAndFade) {
    HeadlessDriver driver({100, 100}, 0.1);
    auto& ps = driver.GetScene().CreateObject("smoke").AddComponent<ParticleSystem>();
    // Without bursts, the rate is the one source of particles.
    ps.bursts.clear();
    ps.rate_over_time = 20;
    ps.looping = true;
    // Ten seconds outlast the test's one second, so no particle dies and the count shows what was
    // emitted.
    ps.lifetime_min = ps.lifetime_max = 10;
    driver.Step(10);  // Start plays it in frame 1; 9 frames of 0.1 s emit after that
    // Nine frames at 20 a second make about 18, which lies within the tolerance.
    EXPECT_NEAR(ps.ParticleCount(), 20, 2);
    const auto& world = driver.GetPlatform().LastPresented().world;
    ASSERT_FALSE(world.empty());
    EXPECT_LT(world.front().color.a, 1.0f);  // the oldest has faded a little
    // A plain Stop ends the emission. Stop(true) also drops the particles still alive, which is
    // why IsPlaying turns false without another frame.
    ps.Stop();
    EXPECT_FALSE(ps.IsEmitting());
    ps.Stop(true);
    EXPECT_FALSE(ps.IsPlaying());
}

}  // namespace
}  // namespace engine

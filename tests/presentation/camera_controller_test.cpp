#include <gtest/gtest.h>

#include "engine/core/camera.h"
#include "engine/platform/headless/headless_driver.h"
#include "tests/presentation/board_test_scene.h"

namespace {

using engine::Vec2;
using engine::Vec3;

class PresentationCamera : public testing::Test {
  protected:
    explicit PresentationCamera(engine::Vec2i screen = {1080, 1920})
        : driver_(screen, 1.0 / 60, TAFL_SOURCE_DIR "/assets") {}

    void Start(int w, int h) {
        scene_.bm.board = EmptyBoard(w, h);
        scene_.camera.Activate();
    }
    engine::Camera& Cam() { return *scene_.camera.main_cam; }
    Vec3 CamPos() { return Cam().GetTransform().Position(); }
    Vec3 WorldUnder(Vec2 screen) { return Cam().ScreenToWorld(screen); }

    engine::HeadlessDriver driver_;
    BoardTestScene scene_{driver_.GetEngine()};
};

TEST_F(PresentationCamera, FramesANineByNineBoardOnAPortraitPhone) {
    Start(9, 9);
    const CameraController& cc = scene_.camera;
    EXPECT_EQ(CamPos(), (Vec3{4.5f, 4.5f, -4}));
    EXPECT_NEAR(Cam().orthographic_size, 9.5f * 1920 / 1080 / 2, 1e-4);
    EXPECT_NEAR(Cam().orthographic_size, 8.444f, 1e-3);
    EXPECT_NEAR(cc.zoom_min, 4.222f, 1e-3);
    EXPECT_NEAR(cc.zoom_max, 12.667f, 1e-3);
    const engine::Rect b = cc.GetBounds();
    EXPECT_EQ(b.x, -1);
    EXPECT_EQ(b.y, -1);
    EXPECT_EQ(b.x + b.w, 10);
    EXPECT_EQ(b.y + b.h, 10);
    EXPECT_TRUE(cc.active);
    EXPECT_EQ(cc.target_pos, CamPos());
}

class PresentationCameraLandscape : public PresentationCamera {
  protected:
    PresentationCameraLandscape() : PresentationCamera({1920, 1080}) {}
};

TEST_F(PresentationCameraLandscape, HeightDecidesOnAWideScreen) {
    Start(9, 9);
    EXPECT_NEAR(Cam().orthographic_size, 9.5f / 2, 1e-5);
    // The whole board and the quarter square around it are on screen.
    const Vec2 lo = Cam().WorldToScreen({-0.25f, -0.25f, 0});
    const Vec2 hi = Cam().WorldToScreen({9.25f, 9.25f, 0});
    EXPECT_GE(lo.x, 0);
    EXPECT_LE(hi.x, 1920);
    EXPECT_NEAR(lo.y, 1080, 0.01);
    EXPECT_NEAR(hi.y, 0, 0.01);
}

TEST_F(PresentationCamera, GlideStopsInsideBoundsWithoutOvershoot) {
    Start(9, 9);
    struct Case {
        Vec2 square;
        Vec2 target;
    } cases[] = {
        {{2, 6}, {2.5f, 6.5f}},   // inside: the square's centre
        {{20, 4}, {10, 4.5f}},    // right of the bounds: the right edge
        {{-7, -9}, {-1, -1}},     // below and left: the corner
        {{9.6f, 3}, {10, 3.5f}},  // centre just past the exclusive right edge
    };
    for (const Case& c : cases) {
        scene_.camera.CenterImmediate({4, 4});
        scene_.camera.CenterCameraOn(c.square);
        EXPECT_EQ(scene_.camera.target_pos, (Vec3{c.target.x, c.target.y, -4}));
        const Vec3 start = CamPos();
        float last_distance = 1e9f;
        int frames = 0;
        while (scene_.camera.has_target && frames++ < 600) {
            driver_.Step();
            const Vec3 d = scene_.camera.target_pos - CamPos();
            const float distance = std::hypot(d.x, d.y);
            EXPECT_LE(distance, last_distance + 1e-5f);
            // Never past the target along the way there.
            EXPECT_GE((c.target.x - CamPos().x) * (c.target.x - start.x), -1e-5f);
            last_distance = distance;
        }
        EXPECT_FALSE(scene_.camera.has_target);
        const Vec3 d = scene_.camera.target_pos - CamPos();
        EXPECT_LE(std::hypot(d.x, d.y), CameraController::kArriveDistance);
    }
}

TEST_F(PresentationCamera, CenterImmediateJumpsAndKeepsAGlideGoing) {
    Start(9, 9);
    scene_.camera.CenterCameraOn({8, 8});
    scene_.camera.CenterImmediate({1, 2});
    EXPECT_EQ(CamPos(), (Vec3{1.5f, 2.5f, -4}));
    EXPECT_TRUE(scene_.camera.has_target);
}

TEST_F(PresentationCamera, APressStopsAGlideAtOnce) {
    Start(9, 9);
    scene_.camera.CenterImmediate({0, 0});
    scene_.camera.CenterCameraOn({8, 8});
    driver_.Step(3);
    ASSERT_TRUE(scene_.camera.has_target);
    driver_.GetPlatform().PointerDown({540, 960});
    driver_.Step();
    EXPECT_FALSE(scene_.camera.has_target);
    const Vec3 stopped = CamPos();
    driver_.Step(10);
    EXPECT_EQ(CamPos(), stopped);  // held still: no drag, no glide
}

TEST_F(PresentationCamera, DragKeepsTheTouchedPointUnderTheFinger) {
    Start(9, 9);
    auto& p = driver_.GetPlatform();
    const Vec2 from{300, 700};
    const Vec3 anchor = WorldUnder(from);
    p.PointerDown(from);
    driver_.Step();
    EXPECT_TRUE(scene_.camera.is_dragging);
    for (Vec2 at : {Vec2{350, 760}, Vec2{500, 900}, Vec2{120, 1500}}) {
        p.PointerMove(at);
        driver_.Step();
        const Vec3 under = WorldUnder(at);
        EXPECT_NEAR(under.x, anchor.x, 1e-3);
        EXPECT_NEAR(under.y, anchor.y, 1e-3);
        EXPECT_TRUE(scene_.camera.is_dragging);
    }
    p.PointerUp({120, 1500});
    driver_.Step(2);
    EXPECT_FALSE(scene_.camera.is_dragging);
}

TEST_F(PresentationCamera, PinchZoomsWithinTheLimits) {
    Start(9, 9);
    auto& p = driver_.GetPlatform();
    const float start = Cam().orthographic_size;
    p.PointerDown({440, 960}, 1, true);
    p.PointerDown({640, 960}, 2, true);
    driver_.Step();
    // Spread 40 px apart: size - 40 * 0.05.
    p.PointerMove({420, 960}, 1, true);
    p.PointerMove({660, 960}, 2, true);
    driver_.Step();
    EXPECT_TRUE(scene_.camera.is_zooming);
    EXPECT_FALSE(scene_.camera.is_dragging);
    EXPECT_NEAR(Cam().orthographic_size, start - 40 * 0.05f, 1e-4);
    // Far apart: held at the closest zoom.
    p.PointerMove({0, 960}, 1, true);
    p.PointerMove({1080, 960}, 2, true);
    driver_.Step();
    EXPECT_FLOAT_EQ(Cam().orthographic_size, scene_.camera.zoom_min);
    // Fingers together: held at the widest.
    p.PointerMove({539, 960}, 1, true);
    p.PointerMove({541, 960}, 2, true);
    driver_.Step();
    EXPECT_FLOAT_EQ(Cam().orthographic_size, scene_.camera.zoom_max);
}

TEST_F(PresentationCamera, LiftingOneFingerOfAPinchPansOnWithoutAJump) {
    Start(9, 9);
    auto& p = driver_.GetPlatform();
    p.PointerDown({400, 900}, 1, true);
    p.PointerDown({700, 1000}, 2, true);
    driver_.Step();
    p.PointerMove({380, 880}, 1, true);
    p.PointerMove({720, 1020}, 2, true);
    driver_.Step();
    ASSERT_TRUE(scene_.camera.is_zooming);
    p.PointerUp({380, 880}, 1, true);
    driver_.Step();  // the lifted finger is still reported in this frame
    driver_.Step();
    const Vec3 before = CamPos();
    const Vec3 anchor = WorldUnder({720, 1020});
    EXPECT_FALSE(scene_.camera.is_zooming);
    p.PointerMove({760, 1100}, 2, true);
    driver_.Step();
    EXPECT_TRUE(scene_.camera.is_dragging);
    const Vec3 under = WorldUnder({760, 1100});
    EXPECT_NEAR(under.x, anchor.x, 1e-3);
    EXPECT_NEAR(under.y, anchor.y, 1e-3);
    // The camera moved by the finger's 40 x 80 pixels and no more.
    const float ppu = 1920 / (2 * Cam().orthographic_size);
    EXPECT_NEAR(CamPos().x - before.x, -40 / ppu, 1e-3);
    EXPECT_NEAR(CamPos().y - before.y, 80 / ppu, 1e-3);
}

TEST_F(PresentationCamera, WheelForwardZoomsOutAndStopsAtTheLimit) {
    Start(9, 9);
    const float start = Cam().orthographic_size;
    driver_.GetPlatform().Wheel(3);
    driver_.Step();
    EXPECT_NEAR(Cam().orthographic_size, start + 3 * 0.05f, 1e-5);
    driver_.GetPlatform().Wheel(-400);
    driver_.Step();
    EXPECT_FLOAT_EQ(Cam().orthographic_size, scene_.camera.zoom_min);
}

TEST_F(PresentationCamera, GesturesWaitForActivate) {
    scene_.bm.board = EmptyBoard(9, 9);
    const Vec3 before = CamPos();
    auto& p = driver_.GetPlatform();
    p.PointerDown({300, 700});
    driver_.Step();
    p.PointerMove({600, 900});
    driver_.Step();
    EXPECT_EQ(CamPos(), before);
    EXPECT_FALSE(scene_.camera.is_dragging);
}

}  // namespace

/*
 * Drives a camera controller through a real board scene on a headless driver and checks where the
 * camera ends up. Each test puts a board in the model, activates the camera, feeds it pointer or
 * wheel events or a target square, and steps frames; the outcome is read from the camera's
 * position, size and flags. The board, safe area and edge room have to be set before activation,
 * because framing depends on them. Input sent to the platform takes effect at the next step, so
 * checks on gestures come after one.
 */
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

    // Installs just the board model, with no tiles or pieces built, since framing needs nothing
    // but its size. The board goes in before Activate, which derives the size, zoom limits and
    // bounds from it.
    void Start(int w, int h) {
        // The camera alone: no room for the coordinates beyond its own margin.
        scene_.camera.edge_room = nullptr;
        scene_.bm.board = EmptyBoard(w, h);
        scene_.camera.Activate();
    }
    engine::Camera& Cam() { return *scene_.camera.main_cam; }
    Vec3 CamPos() { return Cam().GetTransform().Position(); }
    Vec3 WorldUnder(Vec2 screen) { return Cam().ScreenToWorld(screen); }

    // Declared before scene_, which is built from this driver's engine; members are destroyed in
    // reverse order, so the scene also goes first.
    engine::HeadlessDriver driver_;
    BoardTestScene scene_{driver_.GetEngine()};
};

TEST_F(PresentationCamera, FramesANineByNineBoardOnAPortraitPhone) {
    Start(9, 9);
    const CameraController& cc = scene_.camera;
    EXPECT_EQ(CamPos(), (Vec3{4.5f, 4.5f, -4}));
    // On a portrait screen the width decides: 9 squares and a quarter square on both sides make
    // 9.5 across 1080 pixels. The orthographic size is half the visible height, so 9.5 * 1920 /
    // 1080 / 2 = 8.444.
    EXPECT_NEAR(Cam().orthographic_size, 9.5f * 1920 / 1080 / 2, 1e-4);
    EXPECT_NEAR(Cam().orthographic_size, 8.444f, 1e-3);
    // The zoom limits are half and one and a half times the framed size: 8.444 gives 4.222 and
    // 12.667.
    EXPECT_NEAR(cc.zoom_min, 4.222f, 1e-3);
    EXPECT_NEAR(cc.zoom_max, 12.667f, 1e-3);
    // The bounds reach one square beyond the board, so squares 0 to 9 give -1 to 10 both ways.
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
    // Here the 9.5 squares have to fit the height, so the size is 4.75. The width then shows about
    // 16.9 squares, leaving room at the sides.
    EXPECT_NEAR(Cam().orthographic_size, 9.5f / 2, 1e-5);
    // The whole board and the quarter square around it are on screen.
    const Vec2 lo = Cam().WorldToScreen({-0.25f, -0.25f, 0});
    const Vec2 hi = Cam().WorldToScreen({9.25f, 9.25f, 0});
    EXPECT_GE(lo.x, 0);
    EXPECT_LE(hi.x, 1920);
    // Screen y grows downwards while world y grows upwards, so the lower edge of the board lands
    // at 1080 and the upper one at 0.
    EXPECT_NEAR(lo.y, 1080, 0.01);
    EXPECT_NEAR(hi.y, 0, 0.01);
}

TEST_F(PresentationCamera, TargetsOutsideTheBoundsGoToTheirEdge) {
    Start(9, 9);
    struct Case {
        Vec3 target;
        Vec3 adjusted;
    } cases[] = {
        {{2.5f, 6.5f, -4}, {2.5f, 6.5f, -4}},  // inside: unchanged
        {{20.5f, 4.5f, -4}, {10, 4.5f, -4}},   // right of the bounds: the right edge
        {{-6.5f, -8.5f, -4}, {-1, -1, -4}},    // below and left: the corner
        {{10, 3.5f, -4}, {10, 3.5f, -4}},      // on the exclusive right edge: clamped there
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene_.camera.AdjustTargetToBounds(c.target), c.adjusted);
}

// A 19 x 19 board at the closest zoom on a portrait phone: 9.75 x 17.33 squares in view.
class PresentationCameraZoomedIn : public PresentationCamera {
  protected:
    // Runs after the fixture is constructed. Start has to come first, as zoom_min is known once
    // the board is framed: 19.5 squares across give a size of 17.333, and half of that is 8.667.
    void SetUp() override {
        Start(19, 19);
        Cam().orthographic_size = scene_.camera.zoom_min;
    }
    // Whether the screen shows square (x, y) whole.
    bool SquareInView(Vec2 square) {
        // lo is the lower left corner and hi the upper right, so lo.y is compared with the bottom
        // of the screen and hi.y with the top. Half a pixel of slack absorbs float rounding.
        const Vec2 lo = Cam().WorldToScreen({square.x, square.y, 0});
        const Vec2 hi = Cam().WorldToScreen({square.x + 1, square.y + 1, 0});
        return lo.x >= -0.5f && hi.x <= 1080.5f && hi.y >= -0.5f && lo.y <= 1920.5f;
    }
};

// The range follows from the view: half of 9.75 is 4.875, so x runs from -0.25 + 4.875 = 4.625 to
// 19.25 - 4.875 = 14.375. Likewise y runs from -0.25 + 8.667 = 8.417 to 19.25 - 8.667 = 10.583.
TEST_F(PresentationCameraZoomedIn, GlidesToTheSquareButShowsNothingBeyondTheBoard) {
    // The camera may stand from 4.625 to 14.375 across and from 8.417 to 10.583 up.
    struct Case {
        Vec2 square;
        Vec2 target;
    } cases[] = {
        {{10, 10}, {10.5f, 10.5f}},    // inside: the square's centre
        {{2, 6}, {4.625f, 8.417f}},    // near the lower left corner
        {{20, 4}, {14.375f, 8.417f}},  // beyond the bounds, then the board's edge
        {{12, 18}, {12.5f, 10.583f}},  // the top row
    };
    for (const Case& c : cases) {
        // Each case starts from (9.5, 9.5), inside the permitted range, so the glides don't depend
        // on where the previous one ended.
        scene_.camera.CenterImmediate({9, 9});
        scene_.camera.CenterCameraOn(c.square);
        EXPECT_NEAR(scene_.camera.target_pos.x, c.target.x, 1e-3) << c.square.x;
        EXPECT_NEAR(scene_.camera.target_pos.y, c.target.y, 1e-3) << c.square.y;
        EXPECT_EQ(scene_.camera.target_pos.z, -4);
        const Vec3 start = CamPos();
        float last_distance = 1e9f;
        int frames = 0;
        // The cap of 600 frames is ten seconds at this step. A glide that never arrives then fails
        // the has_target check below instead of hanging the test.
        while (scene_.camera.has_target && frames++ < 600) {
            driver_.Step();
            const Vec3 d = scene_.camera.target_pos - CamPos();
            const float distance = std::hypot(d.x, d.y);
            // The distance may not grow from one frame to the next, which rules out overshooting
            // and swinging back.
            EXPECT_LE(distance, last_distance + 1e-5f);
            // Never past the target along the way there.
            EXPECT_GE((c.target.x - CamPos().x) * (c.target.x - start.x), -1e-5f);
            last_distance = distance;
        }
        EXPECT_FALSE(scene_.camera.has_target);
        const Vec3 d = scene_.camera.target_pos - CamPos();
        // A glide ends once it is near enough, so the camera is compared with the arrival distance
        // and not with the exact target.
        EXPECT_LE(std::hypot(d.x, d.y), CameraController::kArriveDistance);
        // Square (20, 4) is off the board and can't be brought into view, so it is left out of
        // this check.
        if (c.square.x < 19 && c.square.y < 19) {
            EXPECT_TRUE(SquareInView(c.square)) << c.square.x << "," << c.square.y;
        }
    }
}

// The jump changes the position but leaves the pending target in place. Square (7, 10) has its
// centre at (7.5, 10.5), within the permitted range, so no clamping disturbs the exact comparison.
TEST_F(PresentationCameraZoomedIn, CenterImmediateJumpsAndKeepsAGlideGoing) {
    scene_.camera.CenterCameraOn({14, 8});
    scene_.camera.CenterImmediate({7, 10});
    EXPECT_EQ(CamPos(), (Vec3{7.5f, 10.5f, -4}));
    EXPECT_TRUE(scene_.camera.has_target);
}

TEST_F(PresentationCameraZoomedIn, APressStopsAGlideAtOnce) {
    scene_.camera.CenterImmediate({5, 9});
    scene_.camera.CenterCameraOn({14, 10});
    driver_.Step(3);
    // Guards the test itself: three frames are too few to cover the nearly nine squares, so there
    // is still a glide for the press to stop.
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
    // Taken before the press, while the camera is still at its framed position. The later moves
    // are compared with this same point, so an error that builds up from frame to frame would
    // show.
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
    // Two frames, because a lifted pointer is still reported in the first one.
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
    // The fingers go from 200 to 240 pixels apart, so the size drops by 2, from 8.444 to 6.444.
    // That is still above zoom_min, so the step is measured without clamping.
    EXPECT_NEAR(Cam().orthographic_size, start - 40 * 0.05f, 1e-4);
    // Far apart: held at the closest zoom.
    p.PointerMove({0, 960}, 1, true);
    p.PointerMove({1080, 960}, 2, true);
    driver_.Step();
    // Going from 240 to 1080 pixels apart asks for 42 less, far below zoom_min, so the size has to
    // stop exactly at the limit.
    EXPECT_FLOAT_EQ(Cam().orthographic_size, scene_.camera.zoom_min);
    // Fingers together: held at the widest.
    p.PointerMove({539, 960}, 1, true);
    p.PointerMove({541, 960}, 2, true);
    driver_.Step();
    // Closing from 1080 to 2 pixels asks for 53.9 more, which passes zoom_max in a single frame.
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
    // Position and anchor are read after the pinch has ended and before the remaining finger
    // moves. A jump at the change from two fingers to one would show as extra movement below.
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
    // The board follows the finger, so the camera goes the other way: 40 pixels right moves it
    // left. Screen y points down, so 80 pixels down moves it up, hence the positive sign on the
    // next line.
    EXPECT_NEAR(CamPos().x - before.x, -40 / ppu, 1e-3);
    EXPECT_NEAR(CamPos().y - before.y, 80 / ppu, 1e-3);
}

TEST_F(PresentationCamera, WheelForwardZoomsOutAndStopsAtTheLimit) {
    Start(9, 9);
    const float start = Cam().orthographic_size;
    driver_.GetPlatform().Wheel(3);
    driver_.Step();
    EXPECT_NEAR(Cam().orthographic_size, start + 3 * 0.05f, 1e-5);
    // Asks for 400 * 0.05 = 20 less than the current 8.594, which would make the size negative
    // without the limit.
    driver_.GetPlatform().Wheel(-400);
    driver_.Step();
    EXPECT_FLOAT_EQ(Cam().orthographic_size, scene_.camera.zoom_min);
}

// Leaves out Activate on purpose: a press and a move that would otherwise pan the camera must
// change neither its position nor its dragging flag.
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

namespace {

// The screen rect of the board's squares and of `margin` squares more on every side.
engine::Rect BoardOnScreen(const engine::Camera& cam, int w, int h, float margin = 0) {
    const Vec2 lo = cam.WorldToScreen({-margin, -margin, 0});
    const Vec2 hi = cam.WorldToScreen({w + margin, h + margin, 0});
    // The rect's top is hi.y, the world's upper edge, because screen y runs downwards; lo.y - hi.y
    // is therefore a positive height.
    return {lo.x, hi.y, hi.x - lo.x, lo.y - hi.y};
}

// Allows half a pixel on each side, so an edge that lies exactly on the outer one isn't rejected
// for rounding.
bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
    constexpr float kPixel = 0.5f;
    return inner.x >= outer.x - kPixel && inner.y >= outer.y - kPixel &&
           inner.x + inner.w <= outer.x + outer.w + kPixel &&
           inner.y + inner.h <= outer.y + outer.h + kPixel;
}

std::string Describe(const engine::Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.w) +
           " x " + std::to_string(r.h);
}

// The screens' controls take bands of the screen; the rest is the camera's safe area.
struct AreaCase {
    engine::Vec2i screen;
    // In screen pixels from the top left: {0, 400, 1080, 1368} on a 1920 high screen leaves 400
    // above and 152 below.
    engine::Rect area;
    int board;
};

class PresentationCameraSafeArea : public testing::TestWithParam<AreaCase> {
  protected:
    PresentationCameraSafeArea() {
        const engine::Rect area = GetParam().area;
        // The lambda holds its own copy of the rect, since the camera calls it after this
        // constructor has returned. It ignores the screen size, which doesn't change in these
        // tests.
        scene_.camera.main_cam->safe_area = [area](engine::Vec2i) { return area; };
        scene_.camera.edge_room = nullptr;
        scene_.bm.board = EmptyBoard(GetParam().board, GetParam().board);
        scene_.camera.Activate();
    }
    engine::Camera& Cam() { return *scene_.camera.main_cam; }
    engine::Rect Board(float margin = 0) {
        return BoardOnScreen(Cam(), GetParam().board, GetParam().board, margin);
    }

    engine::HeadlessDriver driver_{GetParam().screen, 1.0 / 60, TAFL_SOURCE_DIR "/assets"};
    BoardTestScene scene_{driver_.GetEngine()};
};

// A 7 x 7 board takes 7.5 squares with its margin. In the 1080 x 1368 area that is 144 pixels a
// square, so it spans the width and leaves 144 pixels free above and below.
TEST_P(PresentationCameraSafeArea, FramesTheBoardCentredInTheArea) {
    const engine::Rect area = GetParam().area;
    const engine::Rect framed = Board(CameraController::kMargin);
    EXPECT_TRUE(Inside(framed, area)) << Describe(framed) << " in " << Describe(area);
    // As large as the area allows: it spans the area one way.
    EXPECT_TRUE(std::abs(framed.w - area.w) < 0.5f || std::abs(framed.h - area.h) < 0.5f)
        << Describe(framed);
    EXPECT_NEAR(framed.x + framed.w / 2, area.x + area.w / 2, 0.5f);
    EXPECT_NEAR(framed.y + framed.h / 2, area.y + area.h / 2, 0.5f);
    EXPECT_EQ(scene_.camera.target_pos, Cam().GetTransform().Position());
}

// When the whole board fits the area, the permitted camera range shrinks to the framed position,
// so both the jump and the glide must end there, even for a square off the board such as (n + 5,
// -3).
TEST_P(PresentationCameraSafeArea, MovesAnywhereLeaveAFittingBoardWhereItIs) {
    const int n = GetParam().board;
    const Vec3 framed = Cam().GetTransform().Position();
    const Vec2 squares[] = {{0, 0},
                            {float(n - 1), float(n - 1)},
                            {0, float(n - 1)},
                            {float(n + 5), -3},
                            {float(n / 2), 0}};
    for (const Vec2 square : squares) {
        scene_.camera.CenterImmediate(square);
        EXPECT_TRUE(Inside(Board(), GetParam().area)) << square.x << "," << square.y;
        scene_.camera.CenterCameraOn(square);
        for (int i = 0; i < 300 && scene_.camera.has_target; ++i)
            driver_.Step();
        EXPECT_TRUE(Inside(Board(), GetParam().area)) << square.x << "," << square.y;
        EXPECT_NEAR(Cam().GetTransform().Position().x, framed.x, 1e-4);
        EXPECT_NEAR(Cam().GetTransform().Position().y, framed.y, 1e-4);
    }
}

TEST_P(PresentationCameraSafeArea, AFittingBoardPannedAwayIsBroughtBack) {
    auto& p = driver_.GetPlatform();
    const engine::Rect area = GetParam().area;
    const Vec2 from{area.x + area.w / 2, area.y + area.h / 2};
    p.PointerDown(from);
    driver_.Step();
    p.PointerMove({from.x + area.w * 0.4f, from.y - area.h * 0.3f});
    driver_.Step();
    p.PointerUp({from.x + area.w * 0.4f, from.y - area.h * 0.3f});
    driver_.Step();
    ASSERT_FALSE(Inside(Board(), area));  // the pan itself is free
    scene_.camera.CenterCameraOn({0, 0});
    for (int i = 0; i < 900 && scene_.camera.has_target; ++i)
        driver_.Step();
    // A glide ends within 0.1 squares of its target.
    const float square = Board().w / static_cast<float>(GetParam().board);
    // Widens the area by a tenth of a square on each side, to match the glide's arrival distance.
    // At 144 pixels a square that is 14.4 pixels.
    const engine::Rect slack{area.x - 0.1f * square, area.y - 0.1f * square, area.w + 0.2f * square,
                             area.h + 0.2f * square};
    EXPECT_TRUE(Inside(Board(), slack)) << Describe(Board());
}

INSTANTIATE_TEST_SUITE_P(Presentation, PresentationCameraSafeArea,
                         testing::Values(AreaCase{{1080, 1920}, {0, 400, 1080, 1368}, 7},
                                         AreaCase{{1080, 1920}, {0, 400, 1080, 1368}, 11},
                                         AreaCase{{600, 900}, {0, 136, 600, 670}, 11},
                                         AreaCase{{1920, 1080}, {420, 0, 1080, 1080}, 7},
                                         AreaCase{{1920, 1080}, {420, 0, 1080, 1080}, 19},
                                         AreaCase{{1920, 1200}, {440, 30, 1000, 1170}, 9}),
                         [](const testing::TestParamInfo<AreaCase>& p) {
                             // The name joins screen and board size, as in 1080x1920Board7. Test
                             // names have to be unique and made of letters, digits and
                             // underscores, so a new case needs a different pair.
                             const AreaCase& c = p.param;
                             return std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y) +
                                    "Board" + std::to_string(c.board);
                         });

// The area follows the screen's shape as a layout would: bands in portrait, columns in landscape.
engine::Rect BandsOrColumns(engine::Vec2i screen) {
    const float w = static_cast<float>(screen.x);
    const float h = static_cast<float>(screen.y);
    // 600 x 900 gives {0, 180, 600, 630} and 1920 x 1080 gives {422.4, 0, 1075.2, 1080}. A square
    // screen counts as portrait.
    return w > h ? engine::Rect{0.22f * w, 0, 0.56f * w, h}
                 : engine::Rect{0, 0.2f * h, w, 0.7f * h};
}

class PresentationCameraResize : public testing::Test {
  protected:
    PresentationCameraResize() {
        scene_.camera.main_cam->safe_area = BandsOrColumns;
        scene_.camera.edge_room = nullptr;
        scene_.bm.board = EmptyBoard(7, 7);
        scene_.camera.Activate();
    }
    engine::Camera& Cam() { return *scene_.camera.main_cam; }
    // The step is part of the resize: the camera responds to the new size while a frame runs.
    void Resize(engine::Vec2i screen) {
        driver_.GetPlatform().Resize(screen);
        driver_.Step();
    }

    engine::HeadlessDriver driver_{{1080, 1920}, 1.0 / 60, TAFL_SOURCE_DIR "/assets"};
    BoardTestScene scene_{driver_.GetEngine()};
};

TEST_F(PresentationCameraResize, ANewScreenFramesTheBoardAgain) {
    for (const engine::Vec2i screen :
         {engine::Vec2i{600, 900}, engine::Vec2i{1920, 1080}, engine::Vec2i{1080, 1920}}) {
        Resize(screen);
        const engine::Rect area = BandsOrColumns(screen);
        const engine::Rect board = BoardOnScreen(Cam(), 7, 7, CameraController::kMargin);
        EXPECT_TRUE(Inside(board, area))
            << screen.x << "x" << screen.y << ": " << Describe(board) << " in " << Describe(area);
        // The framed board is square, so it spans the shorter side of the area: 600, then 1075.2,
        // then 1080 pixels.
        EXPECT_NEAR(board.w, std::min(area.w, area.h), 0.5f);
        EXPECT_FLOAT_EQ(scene_.camera.zoom_max, Cam().orthographic_size * 1.5f);
    }
}

TEST_F(PresentationCameraResize, AChosenZoomIsKeptAndTheViewStaysOverTheBoard) {
    driver_.GetPlatform().Wheel(-40);  // closer by 2
    driver_.Step();
    const float zoomed = Cam().orthographic_size;
    // 7.5 squares across 1080 pixels give a framed size of 6.6667, and 40 wheel steps of 0.05 take
    // off 2. The result no longer equals the framed size, so the resize has a chosen zoom to keep.
    ASSERT_NEAR(zoomed, 6.6667f - 2, 1e-3);
    // Pan far off the board, then make the window smaller.
    Cam().GetTransform().SetPosition({30, -20, -4});
    Resize({600, 900});
    EXPECT_FLOAT_EQ(Cam().orthographic_size, zoomed);
    // The area shows board only: at this zoom the board is larger than it both ways.
    const engine::Rect area = BandsOrColumns({600, 900});
    const engine::Rect board = BoardOnScreen(Cam(), 7, 7, CameraController::kMargin);
    // The arguments are the other way round from the framing tests. At size 4.667 on a 900 high
    // screen a square is about 96 pixels, so the board with its margin is about 723 wide and
    // covers the 600 x 630 area.
    EXPECT_TRUE(Inside(area, board)) << Describe(area) << " over " << Describe(board);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "boards/components/maps.h"
#include "boards/serialize.h"
#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/sprite_renderer.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "presentation/board_coordinates.h"
#include "tests/presentation/offscreen_board_test.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Vec2;
using engine::Vec3;

Tafl::BoardPtr LoadMap(const std::string& file) {
    std::ifstream in(fs::path(TAFL_SOURCE_DIR) / "assets" / "maps" / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return Serialize::JsonToBoard(text.str());
}

float Luma(Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// The wooden frame is dark and warm; the table behind the board darker still and cool.
void ExpectFrame(Color c, Vec2 at) {
    EXPECT_LT(Luma(c), 0.42f) << "frame at " << at.x << "," << at.y;
    EXPECT_GT(c.r, c.g) << "frame at " << at.x << "," << at.y;
    EXPECT_GT(c.g, c.b) << "frame at " << at.x << "," << at.y;
}

void ExpectTable(Color c, Vec2 at) {
    EXPECT_LT(Luma(c), 0.25f) << "table at " << at.x << "," << at.y;
    EXPECT_GE(c.b, c.r) << "table at " << at.x << "," << at.y;
}

// Whether the renderer draws a quarter-turned textured quad with its texture turned too: a
// 2 x 1 texture, red then blue, turned +90 degrees, must come out red below and blue above.
bool QuarterTurnsKeepTheirTexture(engine::Platform& platform) {
    auto texture = std::make_shared<engine::Texture>(2, 1);
    texture->SetPixel(0, 0, {1, 0, 0, 1});
    texture->SetPixel(1, 0, {0, 0, 1, 1});
    texture->Apply();
    engine::DrawList list;
    list.clear = Color::Clear();
    list.view = {{0, 0}, 1};
    engine::DrawItem item;
    item.texture = texture;
    item.src = {0, 0, 2, 1};
    item.corners[0] = {0.5f, -1};
    item.corners[1] = {0.5f, 1};
    item.corners[2] = {-0.5f, 1};
    item.corners[3] = {-0.5f, -1};
    list.world.push_back(item);
    auto out = platform.RenderToTexture(list, {8, 8});
    if (!out)
        return false;
    const Color low = out->GetPixel(4, 1), high = out->GetPixel(4, 6);
    return low.r > low.b && high.b > high.r;
}

// Where shots go: the test's temporary folder, and /tmp/shots for a person to look at.
fs::path ShotDir() {
    fs::path dir = fs::path(testing::TempDir()) / "board_shots";
    fs::create_directories(dir);
    return dir;
}

void Keep(const engine::Texture& shot, const std::string& name) {
    std::string error;
    ASSERT_TRUE(shot.WritePng((ShotDir() / name).string(), &error)) << error;
    std::error_code ec;
    fs::create_directories("/tmp/shots", ec);
    if (!ec)
        shot.WritePng("/tmp/shots/" + name, &error);
}

using PresentationRender = OffscreenBoardTest;

TEST_F(PresentationRender, EveryThemeFillsTheFrameTheCameraSets) {
    struct Board {
        const char* file;
        int size;
        engine::Vec2i lift;  // a piece picked up, its paths shown
    } boards[] = {{"tablut.json", 9, {4, 1}}, {"copenhagen.json", 11, {3, 0}}};
    std::map<std::string, Color> theme_colour;
    for (const Board& b : boards) {
        for (const char* theme : {"Grass", "Wood", "Ice", "Meadow"}) {
            SCOPED_TRACE(std::string(b.file) + " " + theme);
            Tafl::BoardPtr board = LoadMap(b.file);
            for (auto& tile : board->tiles)
                tile->type = theme;
            scene_->Spawn(board);
            scene_->camera.Activate();
            scene_->visuals.RunAnimation(b.lift.x, b.lift.y, "Pickup");
            scene_->visuals.HighlightPaths(b.lift.x, b.lift.y);
            RunFor(0.3);
            auto shot = engine_->CaptureScreen();
            ASSERT_TRUE(shot);
            ASSERT_EQ(shot->Size(), kPortrait);
            Keep(*shot, "board_" + std::to_string(b.size) + "_" + theme + ".png");

            // The board spans the screen's width less the framing's room on each side (a
            // quarter square and the coordinates').
            const float w = static_cast<float>(b.size);
            const float room = CameraController::kMargin + scene_->camera.Edge();
            const Vec2 left = scene_->camera.main_cam->WorldToScreen({0, w / 2, 0});
            const Vec2 right = scene_->camera.main_cam->WorldToScreen({w, w / 2, 0});
            EXPECT_NEAR(left.x, 1080 / (w + 2 * room) * room, 0.5f);
            EXPECT_NEAR(right.x, 1080 - 1080 / (w + 2 * room) * room, 0.5f);

            // Just inside every edge the squares are lit tiles; just outside is the dark
            // frame; above and below the board the table shows.
            const float in = 0.06f, out = 0.12f;
            const Vec2 inside[] = {{in, 0.5f}, {w - in, 1.5f}, {1.5f, in}, {0.5f, w - in}};
            for (Vec2 p : inside) {
                const Color c = At(*shot, p);
                EXPECT_GT(Luma(c), 0.25f) << p.x << "," << p.y;
            }
            for (Vec2 p : {Vec2{-out, 2.5f}, Vec2{w + out, 3.5f}})
                ExpectFrame(At(*shot, p), p);
            for (Vec2 p : {Vec2{w / 2, w + 1.2f}, Vec2{w / 2, -1.2f}})
                ExpectTable(At(*shot, p), p);
            if (b.size == 11) {
                // An empty square's middle tells its theme.
                theme_colour[theme] = At(*shot, {2.5f, 1.5f});
            }
            scene_->visuals.HidePaths();
            scene_->creator.RemoveBoard();
        }
    }
    // The four themes look clearly different from each other.
    for (auto a = theme_colour.begin(); a != theme_colour.end(); ++a) {
        for (auto b = std::next(a); b != theme_colour.end(); ++b) {
            const Color x = a->second, y = b->second;
            const float d = std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b);
            EXPECT_GT(d, 0.15f) << a->first << " and " << b->first;
        }
    }
}

TEST_F(PresentationRender, TheTopAndBottomFrameRunAlongTheEdges) {
    if (!QuarterTurnsKeepTheirTexture(*platform_)) {
        GTEST_SKIP() << "this renderer draws quarter-turned sprites with their texture unturned "
                        "(the frame's top and bottom pieces are turned by 90 degrees)";
    }
    for (const char* file : {"tablut.json", "copenhagen.json"}) {
        Tafl::BoardPtr board = LoadMap(file);
        scene_->Spawn(board);
        scene_->camera.Activate();
        RunFor(0.05);
        auto shot = engine_->CaptureScreen();
        ASSERT_TRUE(shot);
        const float w = static_cast<float>(board->width);
        for (float x : {0.5f, 2.5f, w - 0.5f}) {
            ExpectFrame(At(*shot, {x, -0.12f}), {x, -0.12f});
            ExpectFrame(At(*shot, {x, w + 0.12f}), {x, w + 0.12f});
        }
        scene_->creator.RemoveBoard();
    }
}

TEST_F(PresentationRender, TeamsReadApartAtAGlance) {
    Tafl::BoardPtr board = LoadMap("copenhagen.json");
    scene_->Spawn(board);
    scene_->camera.Activate();
    RunFor(0.1);
    auto shot = engine_->CaptureScreen();
    ASSERT_TRUE(shot);
    Keep(*shot, "teams_11.png");
    // The centre of an attacker (3, 0) and of a defender (5, 3) in their team colours.
    const Color attacker = At(*shot, {3.5f, 0.55f});
    const Color defender = At(*shot, {5.5f, 3.55f});
    EXPECT_GT(attacker.r, attacker.g + 0.25f);
    EXPECT_GT(Luma(defender), Luma(attacker) + 0.3f);
    EXPECT_GT(defender.r, 0.6f);
    EXPECT_GT(defender.g, 0.55f);
}

TEST_F(PresentationRender, PreviewsThroughTheRenderTargetKeepTheirLayout) {
    Maps& maps = *Maps::instance;
    auto board = LoadMap("tablut.json");
    auto preview = maps.CreatePreview(*board);
    ASSERT_EQ(preview->Size(), (engine::Vec2i{512, 512}));
    Keep(*preview, "preview_tablut.png");
    // 9 wide: blocks of 56 from pixel 4; the margins stay clear.
    for (int i = 0; i < 512; i += 7) {
        for (int edge : {3, 508}) {
            EXPECT_EQ(preview->GetPixel(edge, i).a, 0) << edge << "," << i;
            EXPECT_EQ(preview->GetPixel(i, edge).a, 0) << i << "," << edge;
        }
    }
    for (int x = 0; x < 9; ++x) {
        for (int y = 0; y < 9; ++y) {
            EXPECT_GT(preview->GetPixel(4 + x * 56 + 28, 4 + y * 56 + 28).a, 0.9f);
        }
    }
    // The King in the middle is not the plain blank square beside the edge.
    const Color king = preview->GetPixel(4 + 4 * 56 + 28, 4 + 4 * 56 + 28);
    const Color blank = preview->GetPixel(4 + 1 * 56 + 28, 4 + 1 * 56 + 28);
    EXPECT_GT(std::abs(king.r - blank.r) + std::abs(king.g - blank.g) + std::abs(king.b - blank.b),
              0.2f);
}

}  // namespace

namespace {

// The brightest pixel of a label's rectangle on the screen.
float BrightestUnder(const engine::Texture& shot, const engine::Camera& cam,
                     const engine::SpriteRenderer& r) {
    const Vec3 p = r.GetTransform().Position();
    const Vec2 half = r.sprite->WorldSize() * (0.5f * r.GetTransform().LocalScale().x);
    const Vec2 lo = cam.WorldToScreen({p.x - half.x, p.y + half.y, 0});
    const Vec2 hi = cam.WorldToScreen({p.x + half.x, p.y - half.y, 0});
    float brightest = 0;
    for (int y = static_cast<int>(lo.y); y <= static_cast<int>(hi.y); ++y) {
        for (int x = static_cast<int>(lo.x); x <= static_cast<int>(hi.x); ++x) {
            if (x >= 0 && y >= 0 && x < shot.Width() && y < shot.Height())
                brightest = std::max(brightest, Luma(shot.GetPixel(x, shot.Height() - 1 - y)));
        }
    }
    return brightest;
}

}  // namespace

// On small windows the big board's labels are a few pixels wide: the thin ones (i, l, 1)
// still show their light ink on the dark table, whatever the scale.
TEST(PresentationSmallWindow, EveryCoordinateOfABigBoardHasInk) {
    for (const engine::Vec2i size : {engine::Vec2i{420, 640}, engine::Vec2i{460, 700},
                                     engine::Vec2i{490, 740}, engine::Vec2i{530, 800}}) {
        std::string error;
        auto platform = engine::CreateSdlOffscreenPlatform(size, &error);
        ASSERT_TRUE(platform) << error;
        engine::Engine engine(*platform, TAFL_SOURCE_DIR "/assets");
        BoardTestScene scene(engine, true);
        scene.Spawn(EmptyBoard(19, 19));
        scene.camera.Activate();
        for (int i = 0; i < 3; ++i)
            engine.Frame();
        auto shot = engine.CaptureScreen();
        ASSERT_TRUE(shot);
        Keep(*shot, "coordinates_19_" + std::to_string(size.x) + ".png");
        auto* coordinates = engine.GetScene().FindComponent<BoardCoordinates>();
        ASSERT_NE(coordinates, nullptr);
        const auto labels =
            coordinates->GetGameObject().GetComponentsInChildren<engine::SpriteRenderer>();
        ASSERT_EQ(labels.size(), 19u + 19u);
        // The table is darker than 0.15, the ink brighter than 0.8: a stroke under a pixel wide
        // still lifts one clearly.
        for (const engine::SpriteRenderer* r : labels)
            EXPECT_GT(BrightestUnder(*shot, *scene.camera.main_cam, *r), 0.3f)
                << r->GetGameObject().Name() << " at " << size.x << "x" << size.y;
    }
}

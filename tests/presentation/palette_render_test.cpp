// The palettes on a rendered board, seen as people with the common colour-vision deficiencies
// see it: the colour-blind palette keeps the two sides apart, the attackers off every tile
// theme, and the path markers and the last move's squares apart from each other and from the
// board under them, for every one of them. (The light defenders stand on pale Ice by their
// shadow and rim, not their colour.)
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/gfx/texture.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "presentation/last_move_marks.h"
#include "scene/board_notes.h"
#include "tests/presentation/offscreen_board_test.h"
#include "ui/view_options.h"

namespace {

using engine::Color;
using engine::Vec2;
using Matrix = std::array<std::array<float, 3>, 3>;

// Machado, Oliveira and Fernandes (2009) at full severity, on linear RGB.
struct Vision {
    const char* name;
    Matrix m;
};
const Vision kVisions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286f, 1.052583f, -0.204868f},
       {0.114503f, 0.786281f, 0.099216f},
       {-0.003882f, -0.048116f, 1.051998f}}}},
    {"deuteranopia",
     {{{0.367322f, 0.860646f, -0.227968f},
       {0.280085f, 0.672501f, 0.047413f},
       {-0.011820f, 0.042940f, 0.968881f}}}},
    {"tritanopia",
     {{{1.255528f, -0.076749f, -0.178779f},
       {-0.078411f, 0.930809f, 0.147602f},
       {0.004733f, 0.691367f, 0.303900f}}}},
};

float ToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

struct Lab {
    float l, a, b;
};

// What `vision` makes of the screen colour `c`, in CIELAB (D65).
Lab Seen(Color c, const Vision& vision) {
    const float rgb[3] = {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)};
    float lin[3];
    for (int i = 0; i < 3; ++i) {
        const auto& row = vision.m[static_cast<size_t>(i)];
        lin[i] = std::clamp(row[0] * rgb[0] + row[1] * rgb[1] + row[2] * rgb[2], 0.0f, 1.0f);
    }
    const float x = (0.4124f * lin[0] + 0.3576f * lin[1] + 0.1805f * lin[2]) / 0.95047f;
    const float y = 0.2126f * lin[0] + 0.7152f * lin[1] + 0.0722f * lin[2];
    const float z = (0.0193f * lin[0] + 0.1192f * lin[1] + 0.9505f * lin[2]) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

float DeltaE(Color p, Color q, const Vision& vision) {
    const Lab a = Seen(p, vision), b = Seen(q, vision);
    return std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) +
                     (a.b - b.b) * (a.b - b.b));
}

// Well past a just-noticeable difference (about 2.3): told apart at a glance.
constexpr float kApart = 20;

class PaletteRender : public OffscreenBoardTest {
  protected:
    // The mean colour of a square's middle `part` (from its centre).
    Color Mean(const engine::Texture& shot, Vec2 centre, float half) const {
        Color sum{0, 0, 0, 0};
        int n = 0;
        for (float dy = -half; dy <= half; dy += 0.02f) {
            for (float dx = -half; dx <= half; dx += 0.02f) {
                const Color c = At(shot, {centre.x + dx, centre.y + dy});
                sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 1};
                ++n;
            }
        }
        return {sum.r / n, sum.g / n, sum.b / n, 1};
    }
    // Shots of a 7 x 7 board of `theme`: an attacker on b2, a defender on f2, d4 a plain tile;
    // then with the attacker's paths shown and the last move marked from d6 to f6 (both
    // empty).
    struct Shots {
        std::shared_ptr<engine::Texture> plain, marked;
    };
    Shots Shoot(const std::string& theme, const BoardColours& colours) {
        Tafl::BoardPtr board = EmptyBoard(7, 7, theme);
        PutPiece(*board, 1, 1, "Swede", 0);
        PutPiece(*board, 5, 1, "Swede", 1);
        scene_->Spawn(board);
        scene_->camera.Activate();
        auto* marks = engine_->GetScene().FindComponent<LastMoveMarks>();
        marks->follow = false;
        marks->tiles = {};
        ApplyBoardColours(colours, marks);
        RunFor(0.1);
        Shots shots;
        shots.plain = engine_->CaptureScreen();
        marks->Mark({3, 5, 5, 5});
        scene_->visuals.HighlightPaths(1, 1);
        RunFor(0.2);
        shots.marked = engine_->CaptureScreen();
        EXPECT_TRUE(shots.plain && shots.marked);
        if (shots.marked)
            shots.marked->WritePng(testing::TempDir() + "/palette_" + theme + ".png", nullptr);
        scene_->visuals.HidePaths();
        marks->Clear();
        scene_->creator.RemoveBoard();
        return shots;
    }

    // Over the cell of `square`, the largest difference `vision` sees between what is drawn
    // on it and the plain board.
    float Standout(const Shots& shots, Vec2 square, const Vision& vision) const {
        float most = 0;
        ForCell(square, [&](Vec2 p) {
            most = std::max(most, DeltaE(At(*shots.marked, p), At(*shots.plain, p), vision));
        });
        return most;
    }
    // The colour drawn where normal vision sees the largest difference.
    Color Drawn(const Shots& shots, Vec2 square) const {
        float most = -1;
        Color drawn{};
        ForCell(square, [&](Vec2 p) {
            const Color c = At(*shots.marked, p);
            const float d = DeltaE(c, At(*shots.plain, p), kVisions[0]);
            if (d > most) {
                most = d;
                drawn = c;
            }
        });
        return drawn;
    }
    template <class Fn>
    static void ForCell(Vec2 square, Fn fn) {
        for (float y = 0.04f; y < 0.96f; y += 0.015f) {
            for (float x = 0.04f; x < 0.96f; x += 0.015f)
                fn({square.x + x, square.y + y});
        }
    }
};

TEST_F(PaletteRender, TheColourBlindPaletteKeepsSidesAndMarkersApartForEveryVision) {
    const Vec2 attacker{1.5f, 1.55f}, defender{5.5f, 1.55f}, tile{3.5f, 3.5f};
    const Vec2 marker{3, 1}, last_move{3, 5};
    for (const char* theme : {"Grass", "Wood", "Ice", "Meadow"}) {
        const Shots shots = Shoot(theme, ColourBlindBoardColours());
        ASSERT_TRUE(shots.plain && shots.marked);
        const Color a = Mean(*shots.plain, attacker, 0.12f);
        const Color d = Mean(*shots.plain, defender, 0.12f);
        const Color t = Mean(*shots.plain, tile, 0.45f);
        const Color drawn_marker = Drawn(shots, marker);
        const Color drawn_mark = Drawn(shots, last_move);
        for (const Vision& v : kVisions) {
            const std::string where = std::string(theme) + ", " + v.name + ": ";
            EXPECT_GE(DeltaE(a, d, v), kApart) << where << "attackers and defenders";
            EXPECT_GE(DeltaE(a, t, v), kApart) << where << "attackers on the tiles";
            EXPECT_GE(Standout(shots, marker, v), kApart) << where << "a path marker";
            EXPECT_GE(Standout(shots, last_move, v), kApart) << where << "the last move";
            EXPECT_GE(DeltaE(drawn_marker, drawn_mark, v), kApart)
                << where << "the last move and a path marker";
        }
    }
}

// The simulation has teeth: the usual red attackers come close to the grass for a viewer
// without red or green cones, which is what the other palette is for.
TEST_F(PaletteRender, TheUsualPaletteLosesTheAttackersOnGrassWithoutRedOrGreenCones) {
    const Shots shots = Shoot("Grass", StandardBoardColours());
    ASSERT_TRUE(shots.plain);
    const Color a = Mean(*shots.plain, {1.5f, 1.55f}, 0.12f);
    const Color t = Mean(*shots.plain, {3.5f, 3.5f}, 0.45f);
    EXPECT_GE(DeltaE(a, t, kVisions[0]), kApart) << "plain to normal vision";
    EXPECT_LT(std::min(DeltaE(a, t, kVisions[1]), DeltaE(a, t, kVisions[2])), kApart);
}

}  // namespace

/*
 * Paints the textures for the ground around the board and hands them out as one shared set. Each
 * painter fills a canvas pixel by pixel, takes its outline from a signed distance, and turns the
 * canvas into a sprite. Seeds vary the noise, so one painter yields several different slabs or
 * pebbles. GetFloorArt runs all the painters on its first call, and later calls return the same
 * object.
 */
#include "scene/art/floor_art.h"

#include <cmath>

#include "scene/art/raster.h"

using art::Canvas;
using art::Color;
using art::Mix;
using art::Rgb;
using art::Smooth;

namespace {

// Half the board's resolution: the floor is seen dimmed and at the edges of the view.
constexpr int kStone = 64;

std::shared_ptr<engine::Sprite> Flagstone(uint32_t seed) {
    Canvas c(kStone, kStone);
    c.Paint([&](float px, float py) {
        const float n = art::TiledFbm(px / 10, py / 10, 6, seed, 3);
        // Cool, dark slate: the board stays the brightest thing in view.
        Color col = Mix(Rgb(0x1b2530), Rgb(0x2c3846), n);
        // Distance to the nearest side darkens the rim into a joint. The outermost pixel centre,
        // at 0.5, keeps 0.55 of its brightness, and from 3.5 pixels inwards the slab has all of
        // it.
        const float edge = std::min(std::min(px, py), std::min(kStone - px, kStone - py));
        col = art::Scale(col, 0.55f + 0.45f * Smooth(0.5f, 3.5f, edge));
        // A worn corner here and there.
        col = art::Scale(col, 0.92f + 0.1f * art::Noise(px / 3, py / 3, seed + 9));
        return col;
    });
    // With kStone pixels per unit the slab covers exactly one world unit, whatever resolution is
    // chosen.
    return engine::Sprite::Create(c.ToTexture(), {0, 0, kStone, kStone}, {0, 0}, kStone);
}

std::shared_ptr<engine::Sprite> Pebble(uint32_t seed) {
    constexpr int n = 24;
    Canvas c(n, n);
    c.Paint([&](float px, float py) {
        const float d = art::RoundBoxSd(px, py, n / 2.0f, n / 2.0f, 7.5f, 5.5f, 4);
        // The edges run downwards, so this is 1 where px - py is -6 or less and 0 at 6 or more:
        // light falls from the upper left.
        const float lit = Smooth(6, -6, px - py);
        Color col =
            Mix(Rgb(0x3d4650), Rgb(0x66707a), lit * (0.8f + 0.2f * art::Noise(px, py, seed)));
        col.a = art::Cover(d);
        return col;
    });
    return engine::Sprite::Create(c.ToTexture(), {0, 0, n, n}, {0.5f, 0.5f}, 128);
}

std::shared_ptr<engine::Sprite> Straw() {
    constexpr int n = 48;
    Canvas c(n, n);
    for (int k = 0; k < 3; ++k) {
        // Angles of 0.4, 0.9 and 1.4 radians fan three 32 pixel straws about the canvas centre,
        // each blended over the ones before.
        const float a = 0.4f + 0.5f * static_cast<float>(k);
        c.Paint([&](float px, float py) {
            const float d = art::SegmentSd(px, py, 24 - 16 * std::cos(a), 24 - 16 * std::sin(a),
                                           24 + 16 * std::cos(a), 24 + 16 * std::sin(a), 0.9f);
            Color col = Rgb(0x8a7a4e);
            col.a = art::Cover(d) * 0.8f;
            return col;
        });
    }
    return engine::Sprite::Create(c.ToTexture(), {0, 0, n, n}, {0.5f, 0.5f}, 128);
}

std::shared_ptr<engine::Sprite> Leaf() {
    constexpr int n = 40;
    Canvas c(n, n);
    c.Paint([&](float px, float py) {
        // Two circles' overlap: a leaf's shape, with its midrib.
        const float d =
            std::max(art::CircleSd(px, py, 14, 20, 13), art::CircleSd(px, py, 26, 20, 13));
        Color col = Mix(Rgb(0x5b3a1f), Rgb(0x7f5224), Smooth(20, 0, std::fabs(py - 20)));
        if (std::fabs(py - 20) < 0.7f)
            col = art::Scale(col, 0.7f);
        col.a = art::Cover(d);
        return col;
    });
    return engine::Sprite::Create(c.ToTexture(), {0, 0, n, n}, {0.5f, 0.5f}, 128);
}

}  // namespace

const FloorArt& GetFloorArt() {
    // A local static is initialised once, even if threads race to the first call, so the returned
    // reference stays good for later callers.
    static const FloorArt art = [] {
        FloorArt a;
        for (uint32_t s : {3u, 17u, 29u, 41u}) {
            a.flagstones.push_back(Flagstone(s));
        }
        a.litter = {Pebble(5), Pebble(23), Straw(), Leaf()};
        return a;
    }();
    return art;
}

/*
 * Paints the board's pictures in code, pixel by pixel, with no image files. Each painter gives a
 * Canvas a function from pixel position to colour, with y growing upward, and the finished canvas
 * becomes a sprite or an icon texture. Shapes are mostly signed distances, negative inside, which
 * Cover turns into soft-edged opacity; layers are mixed from back to front, so the order of the
 * Mix calls decides what hides what. Painting happens on the first request, through TileLooks or
 * GetBoardArt, and static storage keeps the results for later calls.
 */
#include "scene/art/board_art.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "scene/art/raster.h"

using art::Canvas;
using art::Clamp01;
using art::Color;
using art::Cover;
using art::Mix;
using art::Rgb;
using art::Smooth;

namespace {

constexpr int kTile = 128;
constexpr float kPi = 3.14159265f;

// The pivot is a fraction of the canvas: {0, 0} is the lower left corner and {0.5, 0.5} the
// centre. The sprite takes in the whole canvas, transparent padding included, so padding moves the
// pivot relative to the art.
std::shared_ptr<engine::Sprite> MakeSprite(const Canvas& c, engine::Vec2 pivot,
                                           float ppu = BoardArt::kPixelsPerUnit,
                                           const std::string& name = {}) {
    auto sprite = engine::Sprite::Create(c.ToTexture(), {0, 0, c.Width(), c.Height()}, pivot, ppu);
    sprite->name = name;
    return sprite;
}

Color Lum(float v, float a = 1) {
    return {v, v, v, a};
}

// ---- Tiles -------------------------------------------------------------------------------

// Light from the top left: a bright inner edge there, a dark one at the bottom right, and a
// thin grout line so neighbouring squares read apart.
Color Bevel(Color c, float px, float py, float size) {
    // Each side gives half the effect, so the top left corner reaches the full factor 1.16 and the
    // bottom right 0.78. At the other two corners both halves meet: 1 + 0.08 - 0.11 = 0.97.
    const float lit = Smooth(7, 0, size - py) * 0.5f + Smooth(7, 0, px) * 0.5f;
    const float dark = Smooth(7, 0, py) * 0.5f + Smooth(7, 0, size - px) * 0.5f;
    c = art::Scale(c, 1 + 0.16f * lit - 0.22f * dark);
    const float edge = std::min(std::min(px, py), std::min(size - px, size - py));
    if (edge < 1.6f)
        c = art::Scale(c, 0.62f);
    return c;
}

// Runs `colour` for each pixel and lays the bevel over it, so a theme's painter deals only with
// its surface. The pivot is the lower left corner, which makes the tile extend right and up from
// its position.
template <class Fn>
std::shared_ptr<engine::Sprite> TileSprite(const std::string& name, Fn colour) {
    Canvas c(kTile, kTile);
    c.Paint([&](float px, float py) { return Bevel(colour(px, py), px, py, kTile); });
    return MakeSprite(c, {0, 0}, BoardArt::kPixelsPerUnit, name);
}

std::shared_ptr<engine::Sprite> GrassTile(int variant) {
    const uint32_t seed = 11u + static_cast<uint32_t>(variant) * 7u;
    return TileSprite("grass", [=](float px, float py) {
        // 128 / 16 = 8 noise cells cross the tile, matching the period passed here; change the
        // divisor and the period together.
        const float n = art::TiledFbm(px / 16, py / 16, 8, seed, 4);
        // `n` picks a shade between the dark and the light green.
        Color c = Mix(Rgb(0x3d7a2c), Rgb(0x67a844), n);
        // Blades: noise stretched upward.
        const float blade = art::Noise(px / 2.2f, py / 10.0f, seed + 3);
        c = art::Scale(c, 0.86f + 0.3f * blade);
        // Mown stripes: every other square a shade lighter.
        if (variant == 1)
            c = art::Scale(Mix(c, Rgb(0x9cc95a), 0.18f), 1.06f);
        return c;
    });
}

std::shared_ptr<engine::Sprite> WoodTile(int variant) {
    const uint32_t seed = 23u + static_cast<uint32_t>(variant) * 5u;
    return TileSprite("wood", [=](float px, float py) {
        // Parquet: the grain turns by a quarter from one square to the next.
        const float along = variant == 0 ? px : py;
        // Swapping the axes is what turns the grain; the code below uses only `along` and
        // `across`.
        const float across = variant == 0 ? py : px;
        const float warp = art::TiledFbm(along / 40, across / 10, 4, seed, 3);
        // One ring takes 2 * pi / 0.42, about 15 pixels, across the grain. The warp can shift it
        // by up to 38 pixels for noise between 0 and 1, which bends straight stripes into wood
        // figure.
        const float rings = 0.5f + 0.5f * std::sin((across + warp * 38) * 0.42f);
        // Stretched about twentyfold along the grain (30 against 1.4), so the noise reads as
        // fibres.
        const float fine = art::Noise(along / 30, across / 1.4f, seed + 9);
        Color c = Mix(Rgb(0x8d5a2f), Rgb(0xcf9a5e), 0.55f * rings + 0.45f * fine);
        if (variant == 1)
            c = art::Scale(c, 0.9f);
        return c;
    });
}

std::shared_ptr<engine::Sprite> IceTile(int variant) {
    const uint32_t seed = 41u + static_cast<uint32_t>(variant) * 13u;
    return TileSprite("ice", [=](float px, float py) {
        const float n = art::TiledFbm(px / 22, py / 22, 6, seed, 4);
        Color c = Mix(Rgb(0xa8d6ec), Rgb(0xe9f7fd), n);
        if (variant == 1)
            c = Mix(c, Rgb(0x7fb6d8), 0.38f);
        // Glossy diagonal streaks.
        const float gloss = std::pow(0.5f + 0.5f * std::sin((px + py) * 0.045f + seed), 12.0f);
        // The twelfth power thins the wave to narrow streaks: at its midpoint the value is 0.5^12,
        // about 0.0002, and only the crest stays visible.
        c = Mix(c, Rgb(0xffffff), 0.35f * gloss);
        // Hairline cracks where the noise crosses its middle.
        const float ridge = std::abs(art::TiledFbm(px / 30, py / 30, 4, seed + 5, 3) - 0.5f);
        // The white core fades from 0.75 at the middle of the crack to 0 at 0.012. The blue fringe
        // then starts at 0.35 and fades out at 0.022, so the two bands never overlap.
        if (ridge < 0.012f)
            c = Mix(c, Rgb(0xffffff), 0.75f * (1 - ridge / 0.012f));
        else if (ridge < 0.022f)
            c = Mix(c, Rgb(0x6fa9c9), 0.35f * (1 - (ridge - 0.012f) / 0.01f));
        return c;
    });
}

std::shared_ptr<engine::Sprite> MeadowTile(int variant) {
    const uint32_t seed = 61u + static_cast<uint32_t>(variant) * 17u;
    struct Flower {
        float x, y;
        Color petal;
    };
    // The flowers are laid out once, before painting, and the painter holds its own copy. Hash01
    // is fed only the flower's index, the variant and a channel number, so a variant has the same
    // flowers on each run.
    std::vector<Flower> flowers;
    const Color petals[] = {Rgb(0xffffff), Rgb(0xffe066), Rgb(0xf59ac0), Rgb(0xc9b6f2)};
    for (int k = 0; k < 3; ++k) {
        // Keeps the centre at least 14 pixels from the tile's sides. A flower reaches 5 + 3.9
        // pixels plus a 1.2 pixel rim, 10.1 in all, so it isn't cut off.
        const float fx = 14 + art::Hash01(k, variant, 5) * (kTile - 28);
        const float fy = 14 + art::Hash01(k, variant, 6) * (kTile - 28);
        // The remainder keeps the index inside the four colours even if the hash came out as
        // exactly 1.
        flowers.push_back({fx, fy, petals[static_cast<int>(art::Hash01(k, variant, 7) * 4) % 4]});
    }
    return TileSprite("meadow", [=](float px, float py) {
        const float n = art::TiledFbm(px / 18, py / 18, 7, seed, 4);
        Color c = Mix(Rgb(0x86ad40), Rgb(0xb6cf62), n);
        const float tuft = art::Noise(px / 3.0f, py / 7.0f, seed + 2);
        c = art::Scale(c, 0.9f + 0.2f * tuft);
        if (variant == 1)
            c = Mix(c, Rgb(0xd7d86e), 0.12f);
        for (const Flower& f : flowers) {
            const float d = std::hypot(px - f.x, py - f.y);
            // Beyond the 10.1 pixels a flower covers, rim included, there is nothing to draw, so
            // the petal loop is skipped.
            if (d > 12)
                continue;
            float petal = 1e9f;
            for (int p = 0; p < 5; ++p) {
                // Five petals a fifth of a turn apart. Adding the flower's x as an angle turns
                // each flower by a different amount.
                const float a = p * 2 * kPi / 5 + f.x;
                petal = std::min(petal, art::CircleSd(px, py, f.x + 5.0f * std::cos(a),
                                                      f.y + 5.0f * std::sin(a), 3.9f));
            }
            // Back to front: a half-strength dark rim 1.2 pixels wider than the petals, then the
            // petals, then the yellow centre.
            c = Mix(c, Rgb(0x4d6b22), 0.5f * Cover(petal - 1.2f));
            c = Mix(c, art::Scale(f.petal, 0.97f), Cover(petal));
            c = Mix(c, Rgb(0xf2b632), Cover(d - 2.4f));
        }
        return c;
    });
}

// ---- The frame ---------------------------------------------------------------------------

// Across the frame, u = 0 at the board's edge to 1 outside; `along` runs along it in pixels and
// repeats every unit, so neighbouring side pieces join without a seam.
Color FrameColour(float u, float along, uint32_t seed) {
    if (u < 0.17f) {
        // Half a sine wave across the gold strip, brightest at u = 0.085. Holding u at 0.02 or
        // more keeps k near 0.36 at the inner edge, where it would otherwise drop to 0; the bleed
        // pixels, passed in as u = 0, get that same colour.
        const float k = std::sin(kPi * std::max(u, 0.02f) / 0.17f);
        return Mix(Rgb(0x9b6b22), Rgb(0xf6d77a), k);
    }
    if (u < 0.21f)
        return Rgb(0x24150b);
    // Stretches the wooden part, u from 0.21 to 1, to w from 0 to 1.
    const float w = (u - 0.21f) / 0.79f;
    // The divisors and periods belong together: one 128 pixel tile is 128 / 32 = 4 cells here and
    // 128 / 16 = 8 below. If they disagree, a seam shows between neighbouring pieces.
    const float grain = art::TiledNoise(along / 32, w * 5, 4, seed);
    const float fine = art::TiledNoise(along / 16, w * 22, 8, seed + 1);
    Color c = Mix(Rgb(0x4a2a16), Rgb(0x7a4a28), 0.6f * grain + 0.4f * fine);
    // Rounded moulding: brightest a third of the way out, dark at the outer lip.
    c = art::Scale(c, 0.8f + 0.45f * std::sin(kPi * std::min(1.0f, w * 1.4f)));
    if (w > 0.9f)
        c = art::Scale(c, 0.55f);
    return c;
}

// Texels of art repeated this far into the empty padding: the renderer's filtering then finds
// art, not transparency, at the edges where pieces meet.
constexpr int kBleed = 2;

// The art fills only the upper right quarter of a canvas twice its size. The centred pivot
// therefore sits on the art's inner lower corner, where the frame meets the board.
std::shared_ptr<engine::Sprite> BorderSprite() {
    const int t =
        static_cast<int>(std::lround(BoardArt::kFrameThickness * BoardArt::kPixelsPerUnit));
    Canvas c(2 * t, 2 * kTile);
    c.Paint([&](float px, float py) {
        // Besides the art itself, a strip of kBleed pixels to its left and below is painted.
        if (px < t - kBleed || py < kTile - kBleed)
            return Color::Clear();
        // Left of the art u would be negative, so it is held at 0 and the inner edge colour
        // repeats. Below the art no such hold is needed, because the pattern repeats along the
        // frame.
        return FrameColour(std::max(0.0f, (px - t) / t), py, 77);
    });
    return MakeSprite(c, {0.5f, 0.5f}, BoardArt::kPixelsPerUnit, "border");
}

// Here the art is the lower right quarter, so the centred pivot is the board's corner point, with
// u growing to the right and v downward. The seed and colours must match BorderSprite's for the
// grain to run on into the sides.
std::shared_ptr<engine::Sprite> CornerSprite() {
    const int t =
        static_cast<int>(std::lround(BoardArt::kFrameThickness * BoardArt::kPixelsPerUnit));
    Canvas c(2 * t, 2 * t);
    const float ft = static_cast<float>(t);
    c.Paint([&](float px, float py) {
        if (px < ft - kBleed || py > ft + kBleed)
            return Color::Clear();
        // Taking the larger of u and v gives the same depth along both arms and a mitre on the
        // diagonal where they are equal. Each arm reads its grain along its own length.
        const float u = std::max(0.0f, (px - ft) / ft);
        const float v = std::max(0.0f, (ft - py) / ft);
        // Square rings continue both sides' mouldings into a mitred corner.
        Color col = FrameColour(std::max(u, v), u > v ? py : px, 77);
        // A gold stud.
        const float stud = art::CircleSd(px, py, ft + ft * 0.6f, ft - ft * 0.6f, ft * 0.2f);
        const Color gold = Mix(Rgb(0x9b6b22), Rgb(0xffe28a),
                               Clamp01(0.5f + (py - (ft - ft * 0.6f)) / (ft * 0.4f)));
        col = Mix(col, Rgb(0x24150b), Cover(stud - 1.2f));
        col = Mix(col, gold, Cover(stud));
        return col;
    });
    return MakeSprite(c, {0.5f, 0.5f}, BoardArt::kPixelsPerUnit, "corner");
}

std::shared_ptr<engine::Sprite> ShadowSprite() {
    constexpr int n = 64;
    constexpr float spread = 0.06f;  // the shadow reaches this far past the board, per square
    Canvas c(n, n);
    c.Paint([&](float px, float py) {
        const float d = art::RoundBoxSd(px, py, n / 2.0f, n / 2.0f, n / 2.0f - 5, n / 2.0f - 5, 5);
        return Lum(0, Smooth(5, -5, d));
    });
    // 64 pixels span 1.12 units. The pivot, 0.06 / 1.12 of the way in, falls on the lower left
    // corner of the one-unit square inside the shadow's margin.
    const float world = 1 + 2 * spread;
    return MakeSprite(c, {spread / world, spread / world}, n / world, "shadow");
}

std::shared_ptr<engine::Sprite> TableSprite() {
    constexpr int n = 256;
    Canvas c(n, n);
    c.Paint([&](float px, float py) {
        // A pool of lamplight: clear in the middle, where the floor shows through, and dark
        // towards the edges of the view.
        const float d = std::hypot(px - n / 2.0f, py - n / 2.0f) / (n / 2.0f);
        // `d` is 0 in the middle, 1 at the middle of each side and about 1.41 in the corners, so
        // the dark end is reached before the sides. Alpha is mixed along with the colour.
        Color col = Mix(Rgb(0x3c5566, 0.0f), Rgb(0x0f161d, 0.96f), Smooth(0.05f, 0.85f, d));
        // With noise between 0 and 1 the factor peaks at 1.04, and 0.96 * 1.04 = 0.9984 still
        // stays below 1.
        col.a *= 0.96f + 0.08f * art::Noise(px / 6, py / 6, 3);
        return col;
    });
    // As many pixels per unit as the canvas is wide, so the sprite is one unit square before
    // scaling.
    return MakeSprite(c, {0.5f, 0.5f}, n, "table");
}

// ---- Pieces ------------------------------------------------------------------------------

// A turned wooden disc seen from above, in grey so the team colour tints it: light from the
// top left, a bevelled rim, an engraved ring and a crisp dark outline.
Color DiscTop(float px, float py, float cx, float cy, float r) {
    const float dist = std::hypot(px - cx, py - cy);
    // Signed distance to the rim. Pixels up to 1 outside are kept for the soft edge that Cover
    // makes in the last line.
    const float d = dist - r;
    if (d > 1)
        return Color::Clear();
    const float hx = cx - r * 0.3f, hy = cy + r * 0.35f;
    // The base light is centred up and to the left of the middle and falls from 1.02 to 0.78 at
    // 1.5 radii; the final min cuts off values above 1.
    float lum = 0.78f + 0.24f * Clamp01(1 - std::hypot(px - hx, py - hy) / (r * 1.5f));
    const float rim = r - dist;
    if (rim < r * 0.12f) {
        // The bevel faces the light on the upper left, away from it on the lower right.
        const float facing = ((cx - px) * 0.6f + (py - cy) * 0.8f) / std::max(dist, 1.0f);
        // `facing` runs from -1 to 1 against the light direction (-0.6, 0.8). The effect is
        // strongest at the very edge and is gone where the bevel ends, so no step shows in it
        // there.
        lum += 0.12f * facing * (1 - rim / (r * 0.12f));
        lum *= 0.92f;
    }
    const float ring = std::abs(dist - r * 0.66f);
    // For r = 46 the groove is within 1.6 pixels of radius 30.4, and the light line outside it is
    // centred on 33.1. Together they look cut into the wood.
    if (ring < r * 0.035f)
        lum *= 0.72f;
    else if (std::abs(dist - r * 0.66f - r * 0.06f) < r * 0.03f)
        lum *= 1.07f;
    if (rim < 1.8f)
        lum *= 0.45f;
    const float spec =
        std::hypot((px - (cx - r * 0.32f)) / (r * 0.38f), (py - (cy + r * 0.45f)) / (r * 0.2f));
    // `spec` is 1 on the outline of a flat ellipse, 0.38 r by 0.2 r in half-axes, so the gloss
    // fades to nothing there.
    lum = Mix(lum, 1.0f, 0.35f * Clamp01(1 - spec));
    return Lum(std::min(lum, 1.0f), Cover(d));
}

// The wall under a disc, painted in its own browns and darkening from left to right. It is a full
// circle; it shows only where the top, drawn over it at an offset, leaves it uncovered.
Color DiscSide(float px, float py, float cx, float cy, float r) {
    const float d = art::CircleSd(px, py, cx, cy, r);
    if (d > 1)
        return Color::Clear();
    const float shade = Clamp01((px - (cx - r)) / (2 * r));
    Color c = Mix(Rgb(0x4a3022), Rgb(0x22140c), shade);
    if (d > -1.8f)
        c = art::Scale(c, 0.55f);
    return art::WithAlpha(c, Cover(d));
}

// A five-pointed crown with jewels, centred on (cx, cy), `s` pixels per crown unit.
Color Crown(float px, float py, float cx, float cy, float s, Color under) {
    auto X = [&](float u) { return cx + u * s; };
    auto Y = [&](float v) { return cy + v * s; };
    // Outline points as x, y pairs in crown units, counter-clockwise from the lower left. X and Y
    // turn them into pixels, so the whole crown scales with `s`.
    const std::vector<float> body = {X(-1.0f), Y(-0.55f), X(1.0f),   Y(-0.55f), X(1.12f),
                                     Y(0.62f), X(0.55f),  Y(0.12f),  X(0.28f),  Y(0.78f),
                                     X(0.0f),  Y(0.2f),   X(-0.28f), Y(0.78f),  X(-0.55f),
                                     Y(0.12f), X(-1.12f), Y(0.62f)};
    float d = art::PolygonSd(px, py, body);
    // Balls on the four points. Taking the smallest distance joins them, and then the band, to the
    // body as one shape, so a single outline runs round all of it.
    const float tips[][2] = {{-1.12f, 0.72f}, {-0.28f, 0.9f}, {0.28f, 0.9f}, {1.12f, 0.72f}};
    for (const auto& t : tips)
        d = std::min(d, art::CircleSd(px, py, X(t[0]), Y(t[1]), 0.15f * s));
    const float band = art::RoundBoxSd(px, py, cx, Y(-0.42f), 1.05f * s, 0.2f * s, 0.08f * s);
    d = std::min(d, band);
    const Color gold = Mix(Rgb(0xa9761c), Rgb(0xffe89a), Clamp01((py - Y(-0.6f)) / (1.5f * s)));
    Color c = Mix(under, Rgb(0x3a220c), Cover(d - 1.6f));
    c = Mix(c, gold, Cover(d));
    // `band` was kept apart from the joined distance so that the headband alone can be toned down,
    // starting 1 pixel inside its edge.
    if (band < -1)
        c = Mix(c, art::Scale(gold, 0.82f), 0.6f);
    const float jewels[][2] = {{-0.6f, -0.42f}, {0.0f, -0.42f}, {0.6f, -0.42f}};
    const Color stones[] = {Rgb(0x2f6fd6), Rgb(0xd8322c), Rgb(0x2f6fd6)};
    for (int i = 0; i < 3; ++i) {
        const float jd = art::CircleSd(px, py, X(jewels[i][0]), Y(jewels[i][1]), 0.13f * s);
        c = Mix(c, stones[i], Cover(jd));
    }
    return c;
}

std::shared_ptr<engine::Sprite> PieceTop(float r, bool crown) {
    Canvas c(kTile, kTile);
    c.Paint([&](float px, float py) {
        Color col = DiscTop(px, py, 64, 64, r);
        // Outside the disc nothing is drawn, so the crown can't spill past it.
        if (col.a <= 0 || !crown)
            return col;
        // At r = 53 a crown unit is about 22 pixels; the crown reaches 1.27 units sideways, about
        // 28 pixels. Mixing in opaque gold may change the alpha, so the disc's own is put back
        // afterwards.
        const Color crowned = Crown(px, py, 64, 61, r * 0.42f, col);
        return art::WithAlpha(crowned, col.a);
    });
    return MakeSprite(c, {0.5f, 0.5f}, BoardArt::kPixelsPerUnit, crown ? "king_top" : "piece_top");
}

std::shared_ptr<engine::Sprite> PieceSide(float r) {
    Canvas c(kTile, kTile);
    c.Paint([&](float px, float py) { return DiscSide(px, py, 64, 64, r); });
    return MakeSprite(c, {0.5f, 0.5f}, BoardArt::kPixelsPerUnit, "piece_side");
}

std::shared_ptr<engine::Sprite> PieceShadow() {
    Canvas c(kTile, kTile);
    c.Paint([&](float px, float py) {
        // An ellipse with half-axes of 52 and 44 pixels: half black up to 0.55 of the way out,
        // then fading to nothing at its outline.
        const float q = std::hypot((px - 64) / 52, (py - 64) / 44);
        return Lum(0, 0.5f * (1 - Smooth(0.55f, 1.0f, q)));
    });
    return MakeSprite(c, {0.5f, 0.5f}, BoardArt::kPixelsPerUnit, "piece_shadow");
}

// ---- Fixtures ----------------------------------------------------------------------------

// A slab set into the square with a gold trim; `fill` colours its face.
template <class Fn>
Color Slab(float px, float py, float size, Fn fill) {
    // Half the slab's width: about 52 pixels on a 128 pixel tile, leaving some 11.5 clear on each
    // side for the tile beneath to show.
    const float h = size * 0.41f;
    const float d = art::RoundBoxSd(px, py, size / 2, size / 2, h, h, size * 0.08f);
    if (d > 1)
        return Color::Clear();
    Color c = fill(px, py);
    const float trim = size * 0.035f;
    if (d > -trim - 1.5f)
        c = Mix(c, Rgb(0x2a1a0a), Cover(-(d + trim + 1.5f)));
    if (d > -trim) {
        // The two differences reduce to (py - px) / size, which makes the trim brightest at the
        // top left and darkest at the bottom right.
        c = Mix(Rgb(0xa8781f), Rgb(0xfbe08a), Clamp01(0.5f + ((size - px) - (size - py)) / size));
    }
    if (d > -1.5f)
        c = art::Scale(c, 0.5f);
    return art::WithAlpha(c, Cover(d));
}

Color ThroneFace(float px, float py, float size) {
    const float cx = size / 2, cy = size / 2;
    Color c = Mix(Rgb(0x3f2160), Rgb(0x7b4aa8), Clamp01(((size - px) + py) / (2 * size)));
    // An eight-pointed gold star.
    const float a = std::atan2(py - cy, px - cx);
    const float dist = std::hypot(px - cx, py - cy);
    // |cos(4a)| peaks eight times in a turn, one peak for each point, and the cube sharpens them.
    // The radius swings between 0.11 and 0.27 of the size, 14 to 35 pixels on a full tile.
    const float spikes = std::pow(std::abs(std::cos(4 * a)), 3.0f);
    const float radius = size * (0.11f + 0.16f * spikes);
    // Measured along the ray from the centre, so it is not a true distance: on the steep flanks of
    // the points the outline comes out thinner than 1.5 pixels.
    const float sd = dist - radius;
    const Color gold = Mix(Rgb(0xb3811f), Rgb(0xfff0b0), Clamp01((py - cy) / size + 0.6f));
    c = Mix(c, Rgb(0x24103a), Cover(sd - 1.5f));
    c = Mix(c, gold, Cover(sd));
    c = Mix(c, Rgb(0x5a2d86), Cover(dist - size * 0.05f));
    return c;
}

Color ExitFace(float px, float py, float size) {
    const float cx = size / 2, cy = size / 2;
    const float dist = std::hypot(px - cx, py - cy);
    Color c = Mix(Rgb(0x1f2a2c), Rgb(0x3b4a4c), Clamp01(((size - px) + py) / (2 * size)));
    // A glowing emerald gate.
    const float ring = std::abs(dist - size * 0.22f);
    // Four layers from wide to narrow: a green pool, a glow about 6 pixels to each side of the
    // ring, a near-white line about 2 pixels to each side, and a dot in the middle. Reversed, the
    // wide ones would wash out the narrow ones.
    c = Mix(c, Rgb(0x1f8f63), 0.7f * Clamp01(1 - dist / (size * 0.3f)));
    c = Mix(c, Rgb(0x7dffc8), Clamp01(1 - ring / (size * 0.045f)));
    c = Mix(c, Rgb(0xeafff6), Clamp01(1 - ring / (size * 0.015f)));
    c = Mix(c, Rgb(0xd9fff0), Clamp01(1 - dist / (size * 0.07f)));
    return c;
}

// Uses the same size and lower left pivot as the tiles, so a fixture placed at a tile's position
// lines up with it; the clear border lets the tile show round the slab.
std::shared_ptr<engine::Sprite> FixtureSprite(bool throne) {
    Canvas c(kTile, kTile);
    c.Paint([&](float px, float py) {
        return Slab(px, py, kTile, [&](float x, float y) {
            return throne ? ThroneFace(x, y, kTile) : ExitFace(x, y, kTile);
        });
    });
    return MakeSprite(c, {0, 0}, BoardArt::kPixelsPerUnit, throne ? "throne" : "exit");
}

// ---- Markers and effects -----------------------------------------------------------------

std::shared_ptr<engine::Sprite> MarkerSprite() {
    constexpr int n = 64;
    Canvas c(n, n);
    c.Paint([&](float px, float py) {
        const float dist = std::hypot(px - 32, py - 32);
        Color col = Rgb(0x1c1208, 0.35f * Clamp01(1 - std::abs(dist - 18) / 8));
        // Signed distance to a ring of radius 18 that is 6.4 pixels wide. The soft shade above
        // lies under it and shows in the gap between the ring and the central dot.
        const float ring = std::abs(dist - 18) - 3.2f;
        col = Mix(col, Rgb(0x2a1a08, 1), Cover(ring - 1.6f));
        col.a = std::max(col.a, 0.9f * Cover(ring - 1.6f));
        const Color gold = Mix(Rgb(0xc8901e), Rgb(0xffe7a0), Clamp01((py - 14) / 36));
        col = Mix(col, art::WithAlpha(gold, 1), Cover(ring));
        col.a = std::max(col.a, Cover(ring));
        const float core = dist - 7.5f;
        col = Mix(col, Rgb(0x2a1a08, 1), Cover(core - 1.5f));
        col.a = std::max(col.a, 0.9f * Cover(core - 1.5f));
        col = Mix(col, Rgb(0xfff6dc, 1), Cover(core));
        col.a = std::max(col.a, Cover(core));
        return col;
    });
    // 64 pixels at 150 per unit make the marker about 0.43 units wide.
    return MakeSprite(c, {0.5f, 0.5f}, 150, "marker");
}

std::shared_ptr<engine::Sprite> HighlightSprite() {
    Canvas c(kTile, kTile);
    c.Paint([&](float px, float py) {
        const float d = art::RoundBoxSd(px, py, 64, 64, 56, 56, 16);
        const float line = Clamp01(1 - std::abs(d + 5) / 3.0f);
        // Inside the line a flat 0.16 fills the square. Outside, the glow starts at 0.45 and falls
        // by a factor of e every 5 pixels, to about 0.17 at d = 0; the last factor cuts it off at
        // 8.
        const float glow = d > -5 ? 0.45f * std::exp(-std::max(0.0f, d + 5) / 5) : 0.16f;
        return Rgb(0xffd85e, std::max(line, glow) * (d < 8 ? 1.0f : 0.0f));
    });
    return MakeSprite(c, {0.5f, 0.5f}, BoardArt::kPixelsPerUnit, "highlight");
}

std::shared_ptr<engine::Sprite> FlashSprite() {
    Canvas c(kTile, kTile);
    c.Paint([&](float px, float py) {
        const float dist = std::hypot(px - 64, py - 64);
        const float a = std::atan2(py - 64, px - 64);
        // Eight rays, narrowed by the tenth power. They end at 62 pixels, 2 short of the canvas
        // side, so the flash has no cut edge.
        const float rays = std::pow(std::abs(std::cos(4 * a)), 10.0f) * Clamp01(1 - dist / 62);
        const float core = Clamp01(1 - dist / 22);
        const float halo = 0.6f * Clamp01(1 - dist / 50);
        const Color col = Mix(Rgb(0xff7a2a), Rgb(0xfff4d0), core);
        // The strongest of the three sets the opacity instead of their sum. Squaring the halo
        // softens it: 25 pixels out it is 0.3, which becomes 0.09.
        return art::WithAlpha(col, Clamp01(std::max({core, halo * halo, rays})));
    });
    return MakeSprite(c, {0.5f, 0.5f}, BoardArt::kPixelsPerUnit, "flash");
}

// A white dot whose only variation is its alpha. Pixels per unit equals `n`, so the dot is one
// unit wide at any resolution. Halfway out, a falloff of 1 leaves alpha at 0.5 and a falloff of 2
// at 0.25.
std::shared_ptr<engine::Sprite> SoftDot(int n, float falloff, const std::string& name) {
    Canvas c(n, n);
    const float r = n / 2.0f;
    c.Paint([&](float px, float py) {
        const float q = Clamp01(1 - std::hypot(px - r, py - r) / r);
        return Lum(1, std::pow(q, falloff));
    });
    return MakeSprite(c, {0.5f, 0.5f}, static_cast<float>(n), name);
}

// ---- Preview icons -----------------------------------------------------------------------

constexpr int kIcon = 96;

Color IconGround(float px, float py) {
    Color c = Mix(Rgb(0xc9a86a), Rgb(0xe4cc96), art::Noise(px / 10, py / 10, 5));
    // Scales icon pixels up to tile pixels before the bevel, so its edges keep a tile's
    // proportions: the 1.6 pixel grout becomes 1.2 icon pixels.
    return Bevel(c, px * kTile / kIcon, py * kTile / kIcon, kTile);
}

// Lays `over` on a sandy square and returns an opaque texture. The alpha of `over` serves only as
// the mixing weight, so a fully clear result leaves the bare square.
template <class Fn>
std::shared_ptr<engine::Texture> Icon(Fn over) {
    Canvas c(kIcon, kIcon);
    c.Paint([&](float px, float py) {
        const Color ground = IconGround(px, py);
        const Color top = over(px, py);
        return art::WithAlpha(Mix(ground, art::WithAlpha(top, 1), top.a), 1);
    });
    return c.ToTexture();
}

// Multiplies each channel, so white takes on the tint exactly, darker greys give darker shades of
// it, and alpha is untouched.
Color Tinted(Color grey, Color tint) {
    return {grey.r * tint.r, grey.g * tint.g, grey.b * tint.b, grey.a};
}

Color IconPiece(float px, float py, float r, Color tint, bool crown) {
    // The side sits 0.14 r lower, about 4.6 pixels at r = 33, and shows as a crescent below the
    // top.
    const Color side = DiscSide(px, py, kIcon / 2.0f, kIcon / 2.0f - r * 0.14f, r);
    Color top = DiscTop(px, py, kIcon / 2.0f, kIcon / 2.0f, r);
    if (crown && top.a > 0)
        top = art::WithAlpha(Crown(px, py, kIcon / 2.0f, kIcon / 2.0f - 2, r * 0.42f, top), top.a);
    // Tinting comes after the crown is drawn, so the gold and the jewels take the tint too, while
    // the side keeps its brown.
    top = Tinted(top, tint);
    Color out = side;
    out = Mix(art::WithAlpha(out, 1), art::WithAlpha(top, 1), top.a);
    // Opaque where either disc is. Both colours were mixed at full alpha above, so the soft edges
    // don't darken the result.
    out.a = std::max(side.a, top.a);
    return out;
}

// Each tile theme and the painter of its two looks, in the order the themes are registered.
struct TileTheme {
    const char* name;
    std::shared_ptr<engine::Sprite> (*paint)(int variant);
};
constexpr TileTheme kTileThemes[] = {
    {"Grass", GrassTile}, {"Ice", IceTile}, {"Meadow", MeadowTile}, {"Wood", WoodTile}};

}  // namespace

const std::vector<std::string>& BoardArt::TileThemes() {
    // Built on the first call and kept for the rest of the run, so callers may hold on to the
    // returned reference.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const TileTheme& theme : kTileThemes) {
            all.emplace_back(theme.name);
        }
        return all;
    }();
    return names;
}

const std::vector<std::shared_ptr<engine::Sprite>>& BoardArt::TileLooks(const std::string& theme) {
    // Looks are painted once per name and shared afterwards. A std::map doesn't move its entries
    // when others are added, so references handed out earlier stay valid.
    static std::map<std::string, std::vector<std::shared_ptr<engine::Sprite>>> painted;
    auto it = painted.find(theme);
    if (it == painted.end()) {
        const auto known = std::find_if(std::begin(kTileThemes), std::end(kTileThemes),
                                        [&](const TileTheme& t) { return theme == t.name; });
        // An unknown theme gets the first one's looks rather than none.
        const TileTheme& from = known != std::end(kTileThemes) ? *known : kTileThemes[0];
        // Stored under the name asked for, even an unknown one, so asking for it again finds the
        // entry without repainting.
        it = painted.emplace(theme, std::vector{from.paint(0), from.paint(1)}).first;
    }
    return it->second;
}

const BoardArt& GetBoardArt() {
    // The first call paints the whole set, so that call bears the cost; later ones return the same
    // object.
    static const BoardArt kArt = [] {
        BoardArt a;
        a.border = BorderSprite();
        a.corner = CornerSprite();
        a.shadow = ShadowSprite();
        a.table = TableSprite();
        // Radii in pixels of the 128 pixel canvas, where 64 would touch the sides. A top and its
        // side must share a radius, or the wall would stick out or vanish.
        a.piece_top = PieceTop(46, false);
        a.king_top = PieceTop(53, true);
        a.piece_side = PieceSide(46);
        a.king_side = PieceSide(53);
        a.piece_shadow = PieceShadow();
        a.throne = FixtureSprite(true);
        a.exit = FixtureSprite(false);
        a.marker = MarkerSprite();
        a.highlight = HighlightSprite();
        a.flash = FlashSprite();
        a.glow = SoftDot(64, 2.0f, "glow");
        a.puff = SoftDot(32, 1.5f, "puff");
        a.spark = SoftDot(16, 1.0f, "spark");

        // The icon painters capture these by reference, which works because Icon finishes painting
        // before it returns.
        const Color red = Rgb(0xb5342a), cream = Rgb(0xf2e8cf);
        a.blank_icon = Icon([](float, float) { return Color::Clear(); });
        a.attacker_icon =
            Icon([&](float px, float py) { return IconPiece(px, py, 33, red, false); });
        a.defender_icon =
            Icon([&](float px, float py) { return IconPiece(px, py, 33, cream, false); });
        a.king_icon = Icon([&](float px, float py) { return IconPiece(px, py, 38, cream, true); });
        a.exit_icon = Icon([](float px, float py) {
            // Passes the icon's size to both Slab and ExitFace, so the gate keeps the proportions
            // it has on the board.
            return Slab(px, py, kIcon, [](float x, float y) { return ExitFace(x, y, kIcon); });
        });
        return a;
    }();
    return kArt;
}

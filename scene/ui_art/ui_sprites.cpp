/*
 * Paints the interface art with vector shapes on a Raster and hands it out as shared sprites, and
 * chooses the font paths for titles and body text. A public builder forms a key from its
 * parameters and passes a drawing lambda to Cached, which runs it only on the first request for
 * that key. The lambda paints from back to front, usually shadow, then face, then outline, because
 * later shapes cover earlier ones, and ends in Finish. Cached sprites are handed to several
 * callers at once, so a change made through one pointer shows wherever that art is used.
 */
#include "scene/ui_art/ui_sprites.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/gfx/font.h"
#include "scene/ui_art/palette.h"
#include "scene/ui_art/raster.h"

using engine::Color;
using engine::Rect;
using engine::Vec2;
using UiArt::Raster;

namespace UiPalette {

namespace {
// Looks for `file` in the directory of the engine's default font and gives an empty string when it
// is not there, so a missing font yields no path instead of a broken one.
std::string Sibling(const char* file) {
    const std::filesystem::path path =
        std::filesystem::path(engine::Font::DefaultPath()).parent_path() / file;
    return std::filesystem::exists(path) ? path.string() : std::string();
}
}  // namespace

std::string TitleFont() {
    // The static makes the disk lookup happen once per run; a font file added or removed later is
    // not noticed.
    static const std::string path = Sibling("DejaVuSerif-Bold.ttf");
    return path;
}

std::string BodyFont() {
    return {};
}

}  // namespace UiPalette

namespace UiSprites {

namespace {

using namespace UiPalette;

// The last step of each builder's lambda: the pixels become a texture, and the sprite spans all of
// it.
std::shared_ptr<engine::Sprite> Finish(const Raster& raster) {
    return engine::Sprite::Whole(raster.ToTexture());
}

// The art never changes once drawn, so every scene built in one run shares it.
template <class Draw>
std::shared_ptr<engine::Sprite> Cached(const std::string& key, Draw draw) {
    // A static inside a template exists once per Draw type, and every lambda has its own type, so
    // each builder owns a separate map. Entries are not evicted: a sprite stays alive until the
    // program ends, even when no scene holds it. The map has no lock, so the builders have to be
    // called from one thread.
    static std::map<std::string, std::shared_ptr<engine::Sprite>> cache;
    auto it = cache.find(key);
    if (it == cache.end()) {
        // draw() runs before the entry is inserted, so if it throws, nothing is stored and the
        // next call tries again. It also runs before Cached returns, which is why the builders'
        // lambdas may capture their parameters by reference.
        it = cache.emplace(key, draw()).first;
    }
    return it->second;
}

// Joins the parts with colons so that neighbouring numbers cannot run together: sizes 12 and 3
// give "card:12:3:0", while 1 and 23 give "card:1:23:0". Any parameter that changes the picture
// has to go into the key, or a call gets art drawn for another value.
std::string Key(const char* kind, int a, int b = 0, int c = 0) {
    return std::string(kind) + ":" + std::to_string(a) + ":" + std::to_string(b) + ":" +
           std::to_string(c);
}

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

// Linear blend of all four channels, alpha included: t = 0 gives `a`, t = 1 gives `b`. Values of t
// outside 0 to 1 are not clamped and overshoot.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// A five-pointed crown with three jewels, inside a square of `s` at (x, y).
void DrawCrown(Raster& r, float x, float y, float s, Color body, Color jewel) {
    // The coordinates are fractions of `s`, so the same outline serves a whole sprite and the
    // small crown on a die. It climbs from the lower left corner over the tips at 0.04, 0.50 and
    // 0.96 and ends at the lower right.
    const std::vector<Vec2> shape = {{x + 0.10f * s, y + 0.78f * s}, {x + 0.04f * s, y + 0.30f * s},
                                     {x + 0.30f * s, y + 0.52f * s}, {x + 0.50f * s, y + 0.18f * s},
                                     {x + 0.70f * s, y + 0.52f * s}, {x + 0.96f * s, y + 0.30f * s},
                                     {x + 0.90f * s, y + 0.78f * s}};
    r.FillPolygon(shape, body);
    // The band starts at 0.76, slightly above the outline's base at 0.78, so the two overlap and
    // no seam shows between them.
    r.FillRoundedRect({x + 0.10f * s, y + 0.76f * s, 0.80f * s, 0.12f * s}, 0.03f * s, body);
    r.FillCircle({x + 0.04f * s, y + 0.28f * s}, 0.06f * s, body);
    r.FillCircle({x + 0.50f * s, y + 0.15f * s}, 0.07f * s, body);
    r.FillCircle({x + 0.96f * s, y + 0.28f * s}, 0.06f * s, body);
    // The jewels come last because they lie on the body and would be hidden by it.
    r.FillCircle({x + 0.50f * s, y + 0.62f * s}, 0.065f * s, jewel);
    r.FillCircle({x + 0.27f * s, y + 0.66f * s}, 0.045f * s, jewel);
    r.FillCircle({x + 0.73f * s, y + 0.66f * s}, 0.045f * s, jewel);
}

// The blank die shared by all dice faces; the caller paints its symbol on top. The shadow has the
// body's size but sits 0.6 pad lower. For s = 100 the pad is 6: the body spans 6 to 94 and the
// shadow 9.6 to 97.6, so both stay inside the sprite.
void DieBody(Raster& r, float s, Color top, Color bottom, Color edge) {
    const float pad = s * 0.06f;
    r.FillRoundedRect({pad, pad * 1.6f, s - 2 * pad, s - 2 * pad}, s * 0.18f, kShadow);
    r.FillRoundedRectGradient({pad, pad, s - 2 * pad, s - 2 * pad}, s * 0.18f, top, bottom);
    r.StrokeRoundedRect({pad, pad, s - 2 * pad, s - 2 * pad}, s * 0.18f, s * 0.025f, edge);
}

}  // namespace

std::shared_ptr<engine::Sprite> Background(int width, int height) {
    return Cached(Key("background", width, height), [&] {
        Raster r(width, height);
        const auto w = static_cast<float>(width);
        const auto h = static_cast<float>(height);
        r.FillRoundedRectGradient({0, 0, w, h}, 0, kNightTop, kNightBottom);
        // A low glow over the horizon.
        r.FillRoundedRectGradient({0, h * 0.6f, w, h * 0.4f}, 0, WithAlpha(kSlateLight, 0),
                                  WithAlpha(kGoldLight, 0.10f));
        // The seed is a constant, so the stars do not depend on when the art is drawn. Each star
        // takes its x, y, radius and alpha from the generator in that order; adding or reordering
        // draws changes the whole sky.
        engine::Random stars(7);
        // One star per 9000 pixels keeps the density equal at any size: 1080 by 1920 gives 230. An
        // area below 9000 gives none.
        const int count = width * height / 9000;
        for (int i = 0; i < count; ++i) {
            const float x = stars.Range(0.0f, w);
            const float y = stars.Range(0.0f, h * 0.8f);
            const float size = stars.Range(0.8f, 2.6f);
            r.FillCircle({x, y}, size, WithAlpha(kIvory, stars.Range(0.25f, 0.9f)));
        }
        // A faint board motif under the title: a grid of squares with a few pieces.
        const float cell = std::min(w, h) / 11.0f;
        // Nine cells centred on the sprite reach 4.5 cells to each side. As a cell is an eleventh
        // of the shorter side, one cell of margin remains there: at 1920 by 1080 a cell is about
        // 98 and the grid starts near (518, 98).
        const float ox = w * 0.5f - cell * 4.5f;
        const float oy = h * 0.5f - cell * 4.5f;
        for (int gy = 0; gy < 9; ++gy) {
            for (int gx = 0; gx < 9; ++gx) {
                const Color c = ((gx + gy) % 2 == 0) ? WithAlpha(kIvory, 0.025f)
                                                     : WithAlpha(kSlateLight, 0.035f);
                // Each square is inset by 2 pixels on every side, which leaves gaps of 4 between
                // neighbours.
                r.FillRoundedRect({ox + cell * static_cast<float>(gx) + 2,
                                   oy + cell * static_cast<float>(gy) + 2, cell - 4, cell - 4},
                                  cell * 0.1f, c);
            }
        }
        return Finish(r);
    });
}

std::shared_ptr<engine::Sprite> Card(int width, int height) {
    return Cached(Key("card", width, height), [&] {
        Raster r(width, height);
        const auto w = static_cast<float>(width);
        const auto h = static_cast<float>(height);
        const float radius = 36;
        // The shadow ends at h - 2 and the face at h - 10, so 8 pixels of shadow show below the
        // card. The fixed insets need a card much larger than they are.
        r.FillRoundedRect({6, 14, w - 12, h - 16}, radius, kShadow);
        r.FillRoundedRectGradient({4, 4, w - 8, h - 14}, radius, kParchment, kParchmentDark);
        r.StrokeRoundedRect({4, 4, w - 8, h - 14}, radius, 6, kWood);
        // This inner line lies 12 pixels inside the face on all sides, bottom included (h - 22
        // against h - 10). Its radius shrinks by the same 12 so that the corners run parallel;
        // change these numbers together.
        r.StrokeRoundedRect({16, 16, w - 32, h - 38}, radius - 12, 2, WithAlpha(kWood, 0.45f));
        return Finish(r);
    });
}

std::shared_ptr<engine::Sprite> Button(int width, int height, ButtonStyle style) {
    return Cached(Key("button", width, height, static_cast<int>(style)), [&] {
        Raster r(width, height);
        const auto w = static_cast<float>(width);
        const auto h = static_cast<float>(height);
        // These defaults are the Gold look, and the other cases override only what differs;
        // TabActive keeps this edge. A style added to the enum without a case here would be drawn
        // as Gold.
        Color top = kGoldLight, bottom = kGoldDark, edge = kWood;
        switch (style) {
            case ButtonStyle::Gold:
                break;
            case ButtonStyle::Slate:
                top = kSlateLight;
                bottom = kSlate;
                edge = {0.12f, 0.15f, 0.22f, 1};
                break;
            case ButtonStyle::Red:
                top = kRedLight;
                bottom = kRed;
                edge = {0.30f, 0.08f, 0.06f, 1};
                break;
            case ButtonStyle::Tab:
                top = kParchmentDark;
                bottom = Mix(kParchmentDark, kWood, 0.25f);
                edge = WithAlpha(kWood, 0.8f);
                break;
            case ButtonStyle::TabActive:
                top = kGoldLight;
                bottom = kGold;
                break;
        }
        // The corners grow with the height up to a limit: 80 gives 25.6, and from 87.5 upwards the
        // radius stays 28.
        const float radius = std::min(h * 0.32f, 28.0f);
        r.FillRoundedRect({3, 9, w - 6, h - 10}, radius, kShadow);
        r.FillRoundedRectGradient({3, 3, w - 6, h - 10}, radius, top, bottom);
        // A pale sheen over the upper part of the face. It goes on before the outline so that it
        // cannot tint the edge.
        r.FillRoundedRect({12, 8, w - 24, (h - 10) * 0.38f}, radius * 0.7f,
                          WithAlpha(kIvory, 0.18f));
        r.StrokeRoundedRect({3, 3, w - 6, h - 10}, radius, 4, edge);
        return Finish(r);
    });
}

std::shared_ptr<engine::Sprite> Ribbon(int width, int height, Color fill) {
    // The fill is packed into one number, a byte per channel, each cut down to a whole value: (1,
    // 0.5, 0) becomes 255, 127, 0, that is 16744192. Fills that agree in these bytes share one
    // sprite. Channels are expected in 0 to 1, otherwise they spill into each other's bytes.
    return Cached(Key("ribbon", width, height,
                      static_cast<int>(fill.r * 255) * 65536 +
                          static_cast<int>(fill.g * 255) * 256 + static_cast<int>(fill.b * 255)),
                  [&] {
                      Raster r(width, height);
                      const auto w = static_cast<float>(width);
                      const auto h = static_cast<float>(height);
                      // Depth of the V cut into each tail. It depends on the height while a tail
                      // is 0.16 w wide, so the width must exceed about 2.2 times the height for
                      // the cut to stay inside the tail.
                      const float notch = h * 0.35f;
                      const Color dark = Mix(fill, kInk, 0.35f);
                      // Tails behind the band.
                      r.FillPolygon({{0, h * 0.25f},
                                     {w * 0.16f, h * 0.25f},
                                     {w * 0.16f, h},
                                     {0, h},
                                     {notch, h * 0.62f}},
                                    dark);
                      r.FillPolygon({{w, h * 0.25f},
                                     {w * 0.84f, h * 0.25f},
                                     {w * 0.84f, h},
                                     {w, h},
                                     {w - notch, h * 0.62f}},
                                    dark);
                      // The band runs from 0.08 w to 0.92 w and covers the inner half of each
                      // tail. It stops at 0.82 h, so the tails hang out below it.
                      r.FillRoundedRect({w * 0.08f, 0, w * 0.84f, h * 0.82f}, h * 0.12f, fill);
                      r.StrokeRoundedRect({w * 0.08f, 0, w * 0.84f, h * 0.82f}, h * 0.12f, 4, dark);
                      r.StrokeRoundedRect({w * 0.08f + 10, 10, w * 0.84f - 20, h * 0.82f - 20},
                                          h * 0.08f, 2, WithAlpha(dark, 0.5f));
                      return Finish(r);
                  });
}

std::shared_ptr<engine::Sprite> Crown(int size) {
    return Cached(Key("crown", size), [&] {
        Raster r(size, size);
        DrawCrown(r, 0, 0, static_cast<float>(size), kGold, kAttacker);
        return Finish(r);
    });
}

std::shared_ptr<engine::Sprite> CheckBox(int size) {
    return Cached(Key("checkbox", size), [&] {
        Raster r(size, size);
        const auto s = static_cast<float>(size);
        r.FillRoundedRect({2, 2, s - 4, s - 4}, s * 0.2f, kIvory);
        r.StrokeRoundedRect({2, 2, s - 4, s - 4}, s * 0.2f, s * 0.07f, kWood);
        return Finish(r);
    });
}

std::shared_ptr<engine::Sprite> CheckMark(int size) {
    return Cached(Key("checkmark", size), [&] {
        Raster r(size, size);
        const auto s = static_cast<float>(size);
        // Both strokes share the point (0.42, 0.76), which joins them into one tick. The
        // proportions are relative to the same square as CheckBox, so the mark fits when laid over
        // a box of equal size.
        r.StrokeLine({s * 0.18f, s * 0.52f}, {s * 0.42f, s * 0.76f}, s * 0.16f, kGoldDark);
        r.StrokeLine({s * 0.42f, s * 0.76f}, {s * 0.84f, s * 0.24f}, s * 0.16f, kGoldDark);
        return Finish(r);
    });
}

std::shared_ptr<engine::Sprite> Frame(int width, int height) {
    return Cached(Key("frame", width, height), [&] {
        Raster r(width, height);
        const auto w = static_cast<float>(width);
        const auto h = static_cast<float>(height);
        // The wood ends at h - 6 and the dark opening at h - 18, so the rim is 12 pixels wide on
        // all four sides, with 6 pixels of shadow below.
        r.FillRoundedRect({0, 6, w, h - 6}, 18, kShadow);
        r.FillRoundedRect({0, 0, w, h - 6}, 18, kWood);
        r.FillRoundedRect({12, 12, w - 24, h - 30}, 8, {0.16f, 0.12f, 0.08f, 1});
        return Finish(r);
    });
}

std::shared_ptr<engine::Sprite> Plaque(int width, int height) {
    return Cached(Key("plaque", width, height), [&] {
        Raster r(width, height);
        const auto w = static_cast<float>(width);
        const auto h = static_cast<float>(height);
        // Below a height of 56 the radius is half the height and the ends become full half
        // circles; taller plaques keep 28.
        const float radius = std::min(h / 2, 28.0f);
        r.FillRoundedRect({0, 0, w, h}, radius, WithAlpha(kNightTop, 0.8f));
        r.StrokeRoundedRect({2, 2, w - 4, h - 4}, radius - 2, 3, WithAlpha(kGold, 0.85f));
        return Finish(r);
    });
}

std::shared_ptr<engine::Sprite> DiceFace(int size, int pips) {
    return Cached(Key("dice", size, pips), [&] {
        Raster r(size, size);
        const auto s = static_cast<float>(size);
        DieBody(r, s, kIvory, kParchmentDark, kWood);
        // Pip centres as fractions of the die's side, the entry at index n holding n + 1 pips.
        // Being static, the table is built once and serves every size.
        static const std::vector<std::vector<Vec2>> layouts = {
            {{0.5f, 0.5f}},
            {{0.3f, 0.3f}, {0.7f, 0.7f}},
            {{0.3f, 0.3f}, {0.5f, 0.5f}, {0.7f, 0.7f}},
            {{0.3f, 0.3f}, {0.7f, 0.3f}, {0.3f, 0.7f}, {0.7f, 0.7f}},
            {{0.3f, 0.3f}, {0.7f, 0.3f}, {0.5f, 0.5f}, {0.3f, 0.7f}, {0.7f, 0.7f}},
            {{0.3f, 0.28f},
             {0.7f, 0.28f},
             {0.3f, 0.5f},
             {0.7f, 0.5f},
             {0.3f, 0.72f},
             {0.7f, 0.72f}}};
        // Keeps the index within the table: 0 or less draws one pip, 9 draws six. The key holds
        // the unclamped number, so such calls get their own cache entry with the same picture.
        const int index = std::clamp(pips, 1, 6) - 1;
        for (const Vec2& p : layouts[static_cast<size_t>(index)]) {
            r.FillCircle({p.x * s, p.y * s}, s * 0.075f, kInk);
        }
        return Finish(r);
    });
}

std::shared_ptr<engine::Sprite> DiceAttacker(int size) {
    return Cached(Key("dice attacker", size), [&] {
        Raster r(size, size);
        const auto s = static_cast<float>(size);
        DieBody(r, s, Mix(kAttacker, kIvory, 0.15f), Mix(kAttacker, kInk, 0.25f), kInk);
        // Two crossed swords.
        const Color blade = kIvory;
        const float t = s * 0.06f;
        // The blades are the two diagonals of a square and cross at the die's centre. The gold
        // guards cut them at right angles near the lower ends, and the pommels sit just beyond
        // those ends; all of them are painted after the blades to lie on top.
        r.StrokeLine({s * 0.28f, s * 0.28f}, {s * 0.72f, s * 0.72f}, t, blade);
        r.StrokeLine({s * 0.72f, s * 0.28f}, {s * 0.28f, s * 0.72f}, t, blade);
        r.StrokeLine({s * 0.60f, s * 0.74f}, {s * 0.76f, s * 0.58f}, t * 0.9f, kGold);
        r.StrokeLine({s * 0.40f, s * 0.74f}, {s * 0.24f, s * 0.58f}, t * 0.9f, kGold);
        r.FillCircle({s * 0.24f, s * 0.76f}, t * 0.8f, kGold);
        r.FillCircle({s * 0.76f, s * 0.76f}, t * 0.8f, kGold);
        return Finish(r);
    });
}

std::shared_ptr<engine::Sprite> DiceDefender(int size) {
    return Cached(Key("dice defender", size), [&] {
        Raster r(size, size);
        const auto s = static_cast<float>(size);
        DieBody(r, s, kIvory, kParchmentDark, kWood);
        // The crown's square is 0.56 of the side and starts at 0.22, leaving 0.22 on the right
        // too, so it is centred across the die.
        DrawCrown(r, s * 0.22f, s * 0.2f, s * 0.56f, kGold, kAttacker);
        return Finish(r);
    });
}

}  // namespace UiSprites

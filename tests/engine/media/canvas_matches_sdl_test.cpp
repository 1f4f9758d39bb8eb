// The software canvas keeps scaled and flipped copies and turned triangles of its own and blends
// them with row blenders of its own, claiming SDL's pixels. These tests draw random lists both
// ways and compare every pixel, so a change to that arithmetic cannot drift unnoticed. Drawing
// into its surface it leaves out what later opaque copies replace, keeping those pixels in a
// CoveredRegion, checked here against a plain bitmap as well.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/gfx/frame_damage.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_reduce.h"
#include "engine/gfx/view_math.h"
#include "engine/platform/sdl/covered_region.h"
#include "engine/platform/sdl/sdl_canvas.h"
#include "engine/platform/sdl/sdl_handles.h"

namespace engine {
namespace {

constexpr uint32_t kSeed = 0x7af1u;
constexpr int kCasesPerSize = 400;

// Integers and floats from the generator by plain arithmetic, not by the standard
// distributions, whose results differ between standard libraries: a failing case number
// means the same list everywhere.
class Random {
  public:
    explicit Random(uint32_t seed) : engine_(seed) {}
    int Int(int lo, int hi) {  // lo..hi, both included
        return lo + static_cast<int>(engine_() % static_cast<uint32_t>(hi - lo + 1));
    }
    float Float(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(engine_() / 4294967296.0);
    }
    bool Chance(int percent) { return Int(0, 99) < percent; }

  private:
    std::mt19937 engine_;
};

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

SDL_Color ToSdl(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

// Why a reference of its own: SdlCanvas takes its own path by the renderer's kind, not by the
// surface or the target. On a software renderer, made without the surface or drawing into a
// target texture, it still scales and flips into copies of its own and hands SDL only those to
// blend; SDL's own scaling runs only in its branch for other renderers, and offscreen there are
// none. So this makes that branch's calls itself, on SDL's software renderer: RenderCopyEx for
// unrotated textured quads, RenderGeometry (four triangles per quad, consecutive quads of one
// texture in one call) for the rest. Blending stays on throughout: that branch turns it off for
// opaque copies only on a GPU. Textures are uploaded afresh every frame, so nothing is cached.
class SdlReference {
  public:
    explicit SdlReference(SDL_Renderer* renderer) : renderer_(renderer) {}

    void Draw(const DrawList& list, Vec2i size) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        const SDL_Color clear = ToSdl(list.clear);
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(renderer_);
        for (const DrawItem& item : list.world) {
            const Vec2 c[4] = {WorldToScreen(list.view, size, item.corners[0]),
                               WorldToScreen(list.view, size, item.corners[1]),
                               WorldToScreen(list.view, size, item.corners[2]),
                               WorldToScreen(list.view, size, item.corners[3])};
            Item(item, c);
        }
        for (const auto& item : list.overlay) {
            Item(item, item.corners);
        }
        Flush();
        SDL_RenderFlush(renderer_);
        textures_.clear();
        reduced_.clear();
    }

  private:
    void Item(const DrawItem& listed, const Vec2 corners[4]) {
        if (listed.texture && (listed.texture->Width() == 0 || listed.texture->Height() == 0)) {
            return;
        }
        // Like the canvas, the part of the region inside the texture (SDL's copy does that
        // itself; its triangles would reject the whole call).
        DrawItem item = listed;
        if (item.texture) {
            const SDL_Rect bounds{0, 0, item.texture->Width(), item.texture->Height()};
            const SDL_Rect asked{item.src.x, item.src.y, item.src.w, item.src.h};
            SDL_Rect inside;
            if (!SDL_IntersectRect(&asked, &bounds, &inside)) {
                return;
            }
            item.src = {inside.x, inside.y, inside.w, inside.h};
        }
        SDL_FPoint c[4];
        for (int i = 0; i < 4; ++i) {
            c[i] = {corners[i].x, corners[i].y};
        }
        SDL_Texture* texture = item.texture ? Upload(*item.texture) : nullptr;
        if (item.texture && !texture) {
            return;
        }
        constexpr float kEpsilon = 1e-3f;
        const SDL_FPoint &bl = c[0], &br = c[1], &tr = c[2], &tl = c[3];
        const bool aligned = std::abs(bl.y - br.y) < kEpsilon && std::abs(tl.y - tr.y) < kEpsilon &&
                             std::abs(bl.x - tl.x) < kEpsilon && std::abs(br.x - tr.x) < kEpsilon;
        const SDL_Color color = ToSdl(item.color);
        if (texture && aligned) {
            Flush();
            const SDL_Rect src{item.src.x, item.src.y, item.src.w, item.src.h};
            // The canvas copies between the quad's edges rounded down, so that tiles meet;
            // SDL, given whole pixels, copies to just those.
            const float left = std::floor(std::min(bl.x, br.x));
            const float top = std::floor(std::min(bl.y, tl.y));
            const SDL_FRect dst{left, top, std::floor(std::max(bl.x, br.x)) - left,
                                std::floor(std::max(bl.y, tl.y)) - top};
            // Our rows go up, SDL's down: an upright quad is drawn flipped vertically.
            int flip = SDL_FLIP_NONE;
            if ((br.x < bl.x) != item.flip_x) {
                flip |= SDL_FLIP_HORIZONTAL;
            }
            if ((bl.y > tl.y) != item.flip_y) {
                flip |= SDL_FLIP_VERTICAL;
            }
            // Shrunk to less than half, the canvas scales the region averaged down first.
            SDL_Rect from = src;
            const Vec2i size{static_cast<int>(dst.w), static_cast<int>(dst.h)};
            if (auto reduced = ReduceForScale(*item.texture, item.src, size)) {
                texture = Upload(*reduced);
                from = {0, 0, reduced->Width(), reduced->Height()};
                reduced_.push_back(std::move(reduced));
                if (!texture) {
                    return;
                }
            }
            SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(texture, color.a);
            SDL_RenderCopyExF(renderer_, texture, &from, &dst, 0, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
            return;
        }
        if (texture != batch_texture_) {
            Flush();
            batch_texture_ = texture;
        }
        SDL_FPoint uv[4] = {};
        if (texture) {
            const auto w = static_cast<float>(item.texture->Width());
            const auto h = static_cast<float>(item.texture->Height());
            float u0 = item.src.x / w, u1 = (item.src.x + item.src.w) / w;
            float v0 = item.src.y / h, v1 = (item.src.y + item.src.h) / h;
            if (item.flip_x) {
                std::swap(u0, u1);
            }
            if (item.flip_y) {
                std::swap(v0, v1);
            }
            uv[0] = {u0, v0}, uv[1] = {u1, v0}, uv[2] = {u1, v1}, uv[3] = {u0, v1};
        }
        const int base = static_cast<int>(vertices_.size());
        for (int i = 0; i < 4; ++i) {
            vertices_.push_back({c[i], color, uv[i]});
        }
        vertices_.push_back({{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2},
                             color,
                             {(uv[0].x + uv[2].x) / 2, (uv[0].y + uv[2].y) / 2}});
        for (int index : {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}) {
            indices_.push_back(base + index);
        }
    }

    void Flush() {
        if (!vertices_.empty()) {
            SDL_RenderGeometry(renderer_, batch_texture_, vertices_.data(),
                               static_cast<int>(vertices_.size()), indices_.data(),
                               static_cast<int>(indices_.size()));
        }
        vertices_.clear();
        indices_.clear();
        batch_texture_ = nullptr;
    }

    SDL_Texture* Upload(const Texture& source) {
        SdlTexturePtr& texture = textures_[&source];
        if (!texture) {
            texture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                            SDL_TEXTUREACCESS_STATIC, source.Width(),
                                            source.Height()));
            if (!texture) {
                ADD_FAILURE() << "reference: no texture: " << SDL_GetError();
                return nullptr;
            }
            SDL_UpdateTexture(texture.get(), nullptr, source.Data(), source.Width() * 4);
            SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
        }
        return texture.get();
    }

    SDL_Renderer* renderer_;
    std::map<const Texture*, SdlTexturePtr> textures_;
    std::vector<std::shared_ptr<Texture>> reduced_;  // alive while their uploads are keyed
    SDL_Texture* batch_texture_ = nullptr;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

// A software renderer drawing into a memory surface of the game's offscreen format.
struct Target {
    SdlSurfacePtr surface;
    SdlRendererPtr renderer;
};

Target MakeTarget(Vec2i size) {
    Target t;
    t.surface.reset(SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_RGBA32));
    if (t.surface) {
        t.renderer.reset(SDL_CreateSoftwareRenderer(t.surface.get()));
    }
    return t;
}

// r g b a bytes, rows from the top.
using Pixels = std::vector<uint32_t>;

Pixels SurfacePixels(const SDL_Surface& s) {
    Pixels out(static_cast<size_t>(s.w) * static_cast<size_t>(s.h));
    for (int y = 0; y < s.h; ++y) {
        std::memcpy(&out[static_cast<size_t>(y) * s.w],
                    static_cast<const uint8_t*>(s.pixels) + static_cast<size_t>(y) * s.pitch,
                    static_cast<size_t>(s.w) * 4);
    }
    return out;
}

Pixels TexturePixels(const Texture& t) {  // its rows go up
    Pixels out(static_cast<size_t>(t.Width()) * static_cast<size_t>(t.Height()));
    for (int y = 0; y < t.Height(); ++y) {
        std::memcpy(&out[static_cast<size_t>(y) * t.Width()],
                    t.Data() + static_cast<size_t>(t.Height() - 1 - y) * t.Width() * 4,
                    static_cast<size_t>(t.Width()) * 4);
    }
    return out;
}

std::string Rgba(uint32_t p) {
    std::ostringstream out;
    out << "rgba(" << (p & 0xff) << ", " << (p >> 8 & 0xff) << ", " << (p >> 16 & 0xff) << ", "
        << (p >> 24) << ")";
    return out.str();
}

// Texels: every alpha 255, every alpha 0 (with colour behind it), any of 0, 255 and between,
// or only between.
enum class Alphas { kOpaque, kInvisible, kMixed, kPartial };

void Paint(Random& rng, Texture& t, RectI region, Alphas alphas) {
    for (int y = region.y; y < region.y + region.h; ++y) {
        for (int x = region.x; x < region.x + region.w; ++x) {
            uint8_t* p = t.MutableData() + (static_cast<size_t>(y) * t.Width() + x) * 4;
            for (int i = 0; i < 3; ++i) {
                p[i] = static_cast<uint8_t>(rng.Int(0, 255));
            }
            switch (alphas) {
                case Alphas::kOpaque:
                    p[3] = 255;
                    break;
                case Alphas::kInvisible:
                    p[3] = 0;
                    break;
                case Alphas::kMixed: {
                    const int kind = rng.Int(0, 2);
                    p[3] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(rng.Int(1, 254));
                    break;
                }
                case Alphas::kPartial:
                    p[3] = static_cast<uint8_t>(rng.Int(1, 254));
                    break;
            }
        }
    }
}

Alphas RandomAlphas(Random& rng) {
    return static_cast<Alphas>(rng.Int(0, 9) < 4 ? 0 : rng.Int(1, 3));
}

std::shared_ptr<Texture> RandomTexture(Random& rng) {
    const int limit = rng.Chance(30) ? 4 : 40;
    auto t = std::make_shared<Texture>(rng.Int(1, limit), rng.Int(1, limit));
    Paint(rng, *t, {0, 0, t->Width(), t->Height()}, RandomAlphas(rng));
    t->Apply();
    return t;
}

// A new Version: some texels or all of them painted again, which may change whether the
// texture is opaque.
void Repaint(Random& rng, Texture& t) {
    RectI region{0, 0, t.Width(), t.Height()};
    if (rng.Chance(60) && t.Width() > 0 && t.Height() > 0) {
        region.x = rng.Int(0, t.Width() - 1);
        region.y = rng.Int(0, t.Height() - 1);
        region.w = rng.Int(1, t.Width() - region.x);
        region.h = rng.Int(1, t.Height() - region.y);
    }
    Paint(rng, t, region, RandomAlphas(rng));
    t.Apply();
}

Color RandomColor(Random& rng) {
    auto byte = [&] { return static_cast<uint8_t>(rng.Int(0, 255)); };
    switch (rng.Int(0, 9)) {
        case 0:
        case 1:
        case 2:
            return Color::White();
        case 3:
            return Color::FromRgba8(byte(), byte(), byte(), 0);
        case 4:
            return Color::FromRgba8(byte(), byte(), byte(), 1);
        case 5:
            return Color::FromRgba8(byte(), byte(), byte(), 255);
        case 6:
            return Color::FromRgba8(255, 255, 255, byte());
        case 7:  // out of range: clamped
            return {rng.Float(-0.5f, 1.5f), rng.Float(-0.5f, 1.5f), rng.Float(-0.5f, 1.5f),
                    rng.Float(0.5f, 1.5f)};
        default:
            return Color::FromRgba8(byte(), byte(), byte(), byte());
    }
}

// Mostly inside the texture; a few reach out of it or are empty.
RectI RandomRegion(Random& rng, const Texture& t) {
    if (t.Width() == 0 || t.Height() == 0) {
        return {0, 0, t.Width(), t.Height()};
    }
    if (rng.Chance(5)) {
        return {rng.Int(-3, t.Width()), rng.Int(-3, t.Height()), rng.Int(0, t.Width() + 3),
                rng.Int(0, t.Height() + 3)};
    }
    if (rng.Chance(35)) {
        return {0, 0, t.Width(), t.Height()};
    }
    RectI r;
    r.x = rng.Int(0, t.Width() - 1);
    r.y = rng.Int(0, t.Height() - 1);
    r.w = rng.Int(1, t.Width() - r.x);
    r.h = rng.Int(1, t.Height() - r.y);
    return r;
}

// A position along one axis of `extent` pixels for a length `len`: mostly on screen, often
// partly off it, sometimes wholly off it; whole pixels or not.
float RandomStart(Random& rng, float len, int extent) {
    float start = 0;
    switch (rng.Int(0, 9)) {
        case 0:
            start = rng.Chance(50) ? -len - rng.Float(0, 5) : extent + rng.Float(0, 5);
            break;
        case 1:
        case 2:
            start = rng.Float(-len, static_cast<float>(extent));
            break;
        default:
            start = rng.Float(0, std::max(0.0f, extent - len));
            break;
    }
    return rng.Chance(40) ? std::round(start) : start;
}

float RandomLength(Random& rng, int texels) {
    switch (rng.Int(0, 9)) {
        case 0:
        case 1:
            return static_cast<float>(texels);  // its own size
        case 2:
            return static_cast<float>(texels * rng.Int(2, 3));
        case 3:
            return rng.Float(0.2f, 2.0f);  // under two pixels, maybe none
        default:
            return texels * rng.Float(0.15f, 3.5f);
    }
}

// Corners bottom-left, bottom-right, top-right, top-left of a pixel rectangle (y down), an
// upright sprite; each axis maybe mirrored.
void Rectangle(Random& rng, float x, float y, float w, float h, Vec2 out[4]) {
    float left = x, right = x + w, top = y, bottom = y + h;
    if (rng.Chance(20)) {
        std::swap(left, right);
    }
    if (rng.Chance(20)) {
        std::swap(top, bottom);
    }
    out[0] = {left, bottom};
    out[1] = {right, bottom};
    out[2] = {right, top};
    out[3] = {left, top};
}

void Turned(Random& rng, Vec2i size, Vec2 out[4]) {
    // Mostly small and inside, where the canvas fills the triangles itself; else anywhere.
    const bool inside = rng.Chance(60);
    const Vec2 centre = inside
                            ? Vec2{rng.Float(0.3f, 0.7f) * size.x, rng.Float(0.3f, 0.7f) * size.y}
                            : Vec2{rng.Float(-5, size.x + 5.0f), rng.Float(-5, size.y + 5.0f)};
    const float limit = inside ? std::min(size.x, size.y) * 0.3f : 30;
    const float hx = rng.Float(0.5f, std::max(limit, 1.0f));
    const float hy = rng.Float(0.5f, std::max(limit, 1.0f));
    float angle = rng.Float(0, 6.2831853f);
    switch (rng.Int(0, 9)) {
        case 0:  // a quarter or a half turn, as the float sine and cosine give it
            angle = rng.Int(1, 3) * 1.5707963f;
            break;
        case 1:  // so slight that the corners still line up
            angle = rng.Float(-1e-5f, 1e-5f);
            break;
        default:
            break;
    }
    const float c = std::cos(angle), s = std::sin(angle);
    const Vec2 offsets[4] = {{-hx, hy}, {hx, hy}, {hx, -hy}, {-hx, -hy}};
    for (int i = 0; i < 4; ++i) {
        out[i] = {centre.x + c * offsets[i].x - s * offsets[i].y,
                  centre.y + s * offsets[i].x + c * offsets[i].y};
    }
}

// Textures shared by the cases, so that the canvas's copies of them outlive a frame.
class Pool {
  public:
    explicit Pool(Random& rng) {
        for (auto& t : textures_) {
            t = RandomTexture(rng);
        }
    }
    std::shared_ptr<Texture> Pick(Random& rng) {
        return textures_[static_cast<size_t>(rng.Int(0, kSize - 1))];
    }
    // Between cases: some textures get a new Version, a few are replaced by new ones.
    void Age(Random& rng) {
        for (auto& t : textures_) {
            if (rng.Chance(15)) {
                Repaint(rng, *t);
            } else if (rng.Chance(3)) {
                t = RandomTexture(rng);
            }
        }
    }

  private:
    static constexpr int kSize = 10;
    std::shared_ptr<Texture> textures_[kSize];
};

DrawItem RandomItem(Random& rng, Pool& pool, Vec2i size) {
    DrawItem item;
    if (rng.Chance(1)) {
        item.texture = std::make_shared<Texture>(rng.Int(0, 1), 0);  // no texels: skipped
    } else if (!rng.Chance(10)) {
        item.texture = rng.Chance(55) ? pool.Pick(rng) : RandomTexture(rng);
        item.src = RandomRegion(rng, *item.texture);
    }
    item.color = RandomColor(rng);
    item.flip_x = rng.Chance(30);
    item.flip_y = rng.Chance(30);
    if (rng.Chance(25)) {
        Turned(rng, size, item.corners);
        return item;
    }
    const int texels_x = item.texture ? item.src.w : rng.Int(1, 30);
    const int texels_y = item.texture ? item.src.h : rng.Int(1, 30);
    const float w = RandomLength(rng, texels_x);
    const float h = RandomLength(rng, texels_y);
    Rectangle(rng, RandomStart(rng, w, size.x), RandomStart(rng, h, size.y), w, h, item.corners);
    return item;
}

// An item over the whole target, opaque or not.
DrawItem Cover(Random& rng, Pool& pool, Vec2i size) {
    DrawItem item;
    if (rng.Chance(60)) {
        item.texture = RandomTexture(rng);
        Paint(rng, *item.texture, {0, 0, item.texture->Width(), item.texture->Height()},
              rng.Chance(75) ? Alphas::kOpaque : Alphas::kMixed);
        item.texture->Apply();
    } else {
        item.texture = pool.Pick(rng);
    }
    item.src = RandomRegion(rng, *item.texture);
    item.color = rng.Chance(60) ? Color::White() : RandomColor(rng);
    item.flip_x = rng.Chance(30);
    item.flip_y = rng.Chance(30);
    const float x = rng.Chance(50) ? 0 : -rng.Float(0, 6);
    const float y = rng.Chance(50) ? 0 : -rng.Float(0, 6);
    Rectangle(rng, x, y, size.x - x + (rng.Chance(50) ? 0 : rng.Float(0, 6)),
              size.y - y + (rng.Chance(50) ? 0 : rng.Float(0, 6)), item.corners);
    return item;
}

DrawList RandomList(Random& rng, Pool& pool, Vec2i size) {
    DrawList list;
    list.clear = RandomColor(rng);
    list.view = {{rng.Float(-3, 3), rng.Float(-3, 3)}, rng.Float(1, 10)};
    const int count = rng.Int(1, 14);
    const int cover_at = rng.Chance(30) ? rng.Int(0, count - 1) : -1;
    for (int i = 0; i < count; ++i) {
        DrawItem item = i == cover_at ? Cover(rng, pool, size) : RandomItem(rng, pool, size);
        // World items are made in pixels too and taken back into the world through the view.
        if (rng.Chance(30) && list.overlay.empty()) {
            for (Vec2& c : item.corners) {
                c = ScreenToWorld(list.view, size, c);
            }
            list.world.push_back(std::move(item));
        } else {
            list.overlay.push_back(std::move(item));
        }
    }
    return list;
}

// A texture whose texels are all opaque, maybe but for one, which a region may leave out.
std::shared_ptr<Texture> OpaqueTexture(Random& rng) {
    auto t = std::make_shared<Texture>(rng.Int(1, 24), rng.Int(1, 24));
    Paint(rng, *t, {0, 0, t->Width(), t->Height()}, Alphas::kOpaque);
    if (rng.Chance(20)) {
        Paint(rng, *t, {rng.Int(0, t->Width() - 1), rng.Int(0, t->Height() - 1), 1, 1},
              Alphas::kPartial);
    }
    t->Apply();
    return t;
}

// A colour that leaves an opaque copy opaque (most of the time), or almost.
Color TileColor(Random& rng) {
    auto byte = [&] { return static_cast<uint8_t>(rng.Int(0, 255)); };
    switch (rng.Int(0, 9)) {
        case 0:
        case 1:
            return Color::FromRgba8(byte(), byte(), byte(), 255);
        case 2:
            return Color::FromRgba8(byte(), byte(), byte(), 254);
        case 3:
            return RandomColor(rng);
        default:
            return Color::White();
    }
}

// A length for a tile: whole pixels or not, from under a pixel to half the target.
float TileLength(Random& rng, int extent) {
    const int most = std::max(1, extent / 2);
    if (rng.Chance(50)) {
        return static_cast<float>(rng.Int(1, most));
    }
    return rng.Float(0.6f, static_cast<float>(most));
}

// How far apart tiles of `len` stand: exactly side by side (mostly), with a gap, or overlapping,
// by whole pixels or less.
float TileStep(Random& rng, float len) {
    switch (rng.Int(0, 9)) {
        case 0:
            return len + static_cast<float>(rng.Int(-2, 2));
        case 1:
            return len + rng.Float(-1.5f, 1.5f);
        default:
            return len;
    }
}

// A grid of tiles of one texture region (as a board's tiles or a floor's stones), from inside
// the target to partly or wholly off it; the same tiles sometimes a second time.
void AddTiles(Random& rng, Pool& pool, Vec2i size, std::vector<DrawItem>& out) {
    DrawItem tile;
    tile.texture = rng.Chance(70) ? OpaqueTexture(rng) : pool.Pick(rng);
    tile.src = RandomRegion(rng, *tile.texture);
    tile.color = TileColor(rng);
    const float w = TileLength(rng, size.x);
    const float h = TileLength(rng, size.y);
    const float step_x = TileStep(rng, w);
    const float step_y = TileStep(rng, h);
    const int columns = rng.Int(1, 5);
    const int rows = rng.Int(1, 5);
    const float x0 = RandomStart(rng, step_x * columns, size.x);
    const float y0 = RandomStart(rng, step_y * rows, size.y);
    const bool flip_each = rng.Chance(20);
    tile.flip_x = rng.Chance(30);
    tile.flip_y = rng.Chance(30);
    const size_t first = out.size();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            DrawItem item = tile;
            if (flip_each) {
                item.flip_x = rng.Chance(50);
                item.flip_y = rng.Chance(50);
            }
            Rectangle(rng, x0 + column * step_x, y0 + row * step_y, w, h, item.corners);
            out.push_back(std::move(item));
        }
    }
    if (rng.Chance(15)) {
        for (size_t i = first, end = out.size(); i < end; ++i) {
            out.push_back(out[i]);
        }
    }
}

// Layers the way a board scene has them: things below, maybe a translucent layer over the
// whole target, a grid of opaque tiles (maybe two, one over the other), more on top, and now and
// then an item drawn again at the end.
DrawList LayeredList(Random& rng, Pool& pool, Vec2i size) {
    std::vector<DrawItem> items;
    for (int i = rng.Int(0, 3); i > 0; --i) {
        items.push_back(rng.Chance(40) ? Cover(rng, pool, size) : RandomItem(rng, pool, size));
    }
    if (rng.Chance(50)) {
        DrawItem layer = Cover(rng, pool, size);
        if (rng.Chance(50)) {
            Paint(rng, *layer.texture, {0, 0, layer.texture->Width(), layer.texture->Height()},
                  Alphas::kPartial);
            layer.texture->Apply();
        } else {
            layer.color.a = rng.Float(0.05f, 0.95f);
        }
        items.push_back(std::move(layer));
    }
    AddTiles(rng, pool, size, items);
    if (rng.Chance(30)) {
        AddTiles(rng, pool, size, items);
    }
    for (int i = rng.Int(0, 4); i > 0; --i) {
        items.push_back(RandomItem(rng, pool, size));
    }
    if (rng.Chance(20)) {
        items.push_back(items[static_cast<size_t>(rng.Int(0, static_cast<int>(items.size()) - 1))]);
    }
    DrawList list;
    list.clear = RandomColor(rng);
    list.view = {{rng.Float(-3, 3), rng.Float(-3, 3)}, rng.Float(1, 10)};
    // The first ones in the world, the rest over it.
    const size_t in_world =
        rng.Chance(40) ? static_cast<size_t>(rng.Int(0, static_cast<int>(items.size()))) : 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i < in_world) {
            for (Vec2& c : items[i].corners) {
                c = ScreenToWorld(list.view, size, c);
            }
            list.world.push_back(std::move(items[i]));
        } else {
            list.overlay.push_back(std::move(items[i]));
        }
    }
    return list;
}

// A solid quad's colour: alphas at the ends of the blend's arithmetic, or anything.
Color SolidColor(Random& rng) {
    constexpr uint8_t kAlphas[] = {0, 1, 2, 127, 128, 253, 254, 255};
    if (!rng.Chance(70)) {
        return RandomColor(rng);
    }
    auto byte = [&] { return static_cast<uint8_t>(rng.Int(0, 255)); };
    return Color::FromRgba8(byte(), byte(), byte(), kAlphas[rng.Int(0, 7)]);
}

// Corners of a quad that is no parallelogram: its second and third triangles around the
// centre are the halves of an upright square, which SDL fills as one rect.
void HalfSquares(Random& rng, Vec2i size, Vec2 out[4]) {
    const float x = static_cast<float>(rng.Int(-2, size.x));
    const float y = static_cast<float>(rng.Int(-2, size.y));
    const float s = static_cast<float>(rng.Int(1, std::max(size.x, size.y)));
    out[0] = {x + 2 * s, y + 2 * s};
    out[1] = {x + s, y};
    out[2] = {x, y};
    out[3] = {x, y + s};
}

// Solid quads over the clear or a backdrop: upright, turned, flat, over the whole target or
// far past it (beyond the reach of the canvas's own fill), and quads SDL fills in part as a
// rect; colours with alphas at the edges.
DrawList SolidList(Random& rng, Pool& pool, Vec2i size) {
    DrawList list;
    list.clear = RandomColor(rng);
    if (rng.Chance(40)) {
        list.overlay.push_back(Cover(rng, pool, size));
    }
    for (int i = rng.Int(1, 8); i > 0; --i) {
        DrawItem item;
        item.color = SolidColor(rng);
        switch (rng.Int(0, 9)) {
            case 0:
            case 1:
                Turned(rng, size, item.corners);
                break;
            case 2: {
                const float far = rng.Chance(50) ? rng.Float(0, 10) : rng.Float(4000, 5000);
                Rectangle(rng, -far, -far, size.x + 2 * far, size.y + 2 * far, item.corners);
                break;
            }
            case 3:
                HalfSquares(rng, size, item.corners);
                break;
            case 4: {
                const float x = RandomStart(rng, 1, size.x);
                const float y = RandomStart(rng, 1, size.y);
                const bool flat_x = rng.Chance(50);
                Rectangle(rng, x, y, flat_x ? 0 : RandomLength(rng, 20),
                          flat_x ? RandomLength(rng, 20) : 0, item.corners);
                break;
            }
            default: {
                const float w = RandomLength(rng, rng.Int(1, 30));
                const float h = RandomLength(rng, rng.Int(1, 30));
                Rectangle(rng, RandomStart(rng, w, size.x), RandomStart(rng, h, size.y), w, h,
                          item.corners);
                break;
            }
        }
        list.overlay.push_back(std::move(item));
    }
    return list;
}

// The next frame of a list: some of its textures get a new Version, some items show another
// region or flip in the same place, some move.
void NextFrame(Random& rng, DrawList& list) {
    for (auto* items : {&list.world, &list.overlay}) {
        for (DrawItem& item : *items) {
            if (item.texture && rng.Chance(40)) {
                Repaint(rng, *item.texture);
            }
            if (item.texture && rng.Chance(20)) {
                item.src = RandomRegion(rng, *item.texture);
            }
            if (rng.Chance(20)) {
                (rng.Chance(50) ? item.flip_x : item.flip_y) ^= true;
            }
            if (rng.Chance(15)) {
                const Vec2 step{static_cast<float>(rng.Int(-2, 2)),
                                static_cast<float>(rng.Int(-2, 2))};
                for (Vec2& c : item.corners) {
                    c = c + (items == &list.world ? step * 0.1f : step);
                }
            }
        }
    }
}

std::string Describe(const DrawItem& item) {
    std::ostringstream out;
    if (item.texture) {
        const Texture& t = *item.texture;
        out << "texture " << t.Width() << "x" << t.Height() << " at " << &t << " version "
            << t.Version() << (t.IsOpaque() ? " (opaque)" : "") << ", src {" << item.src.x << ", "
            << item.src.y << ", " << item.src.w << ", " << item.src.h << "}";
    } else {
        out << "solid";
    }
    const SDL_Color c = ToSdl(item.color);
    out << ", colour rgba(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a}
        << ")" << (item.flip_x ? ", flip_x" : "") << (item.flip_y ? ", flip_y" : "") << ", corners";
    out.precision(9);
    for (const Vec2& p : item.corners) {
        out << " (" << p.x << ", " << p.y << ")";
    }
    return out.str();
}

std::string Describe(const DrawList& list) {
    std::ostringstream out;
    const SDL_Color c = ToSdl(list.clear);
    out.precision(9);
    out << "  clear rgba(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a}
        << "), view centre (" << list.view.center.x << ", " << list.view.center.y
        << ") half height " << list.view.half_height << "\n";
    for (size_t i = 0; i < list.world.size(); ++i) {
        out << "  world[" << i << "]: " << Describe(list.world[i]) << "\n";
    }
    for (size_t i = 0; i < list.overlay.size(); ++i) {
        out << "  overlay[" << i << "]: " << Describe(list.overlay[i]) << "\n";
    }
    return out.str();
}

// The first `n` items of a list, world items first.
DrawList Prefix(const DrawList& list, size_t n) {
    DrawList out = list;
    out.world.resize(std::min(n, list.world.size()));
    out.overlay.resize(std::min(n - out.world.size(), list.overlay.size()));
    return out;
}

size_t FirstDifference(const Pixels& a, const Pixels& b) {
    return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
}

// Two ways of the canvas on a software renderer: straight into the surface it was given (the
// game's offscreen frames), and into a target texture (RenderToTexture), where its copies go to
// SDL to be blended.
enum class Way { kSurface, kTargetTexture };

class EngineSdlCanvasMatchesSdl : public testing::TestWithParam<Vec2i> {
  protected:
    void SetUp() override {
        ours_ = MakeTarget(GetParam());
        sdls_ = MakeTarget(GetParam());
        ASSERT_TRUE(ours_.renderer && sdls_.renderer) << SDL_GetError();
        canvas_ = std::make_unique<SdlCanvas>(ours_.renderer.get(), ours_.surface.get());
        reference_ = std::make_unique<SdlReference>(sdls_.renderer.get());
    }

    Pixels Ours(const DrawList& list, Way way) {
        if (way == Way::kSurface) {
            canvas_->Draw(list, GetParam());
            return SurfacePixels(*ours_.surface);
        }
        auto texture = canvas_->RenderToTexture(list, GetParam());
        return texture ? TexturePixels(*texture) : Pixels{};
    }

    Pixels Sdls(const DrawList& list) {
        reference_->Draw(list, GetParam());
        return SurfacePixels(*sdls_.surface);
    }

    // Names the first item after which the two differ, by drawing ever longer parts of the list
    // (world items first, as drawn).
    std::string Culprit(const DrawList& list, Way way) {
        const size_t count = list.world.size() + list.overlay.size();
        for (size_t n = 1; n <= count; ++n) {
            const DrawList part = Prefix(list, n);
            const Pixels ours = Ours(part, way);
            const Pixels sdls = Sdls(part);
            const size_t at = FirstDifference(ours, sdls);
            if (at < ours.size()) {
                const size_t i = n - 1;
                std::ostringstream out;
                out << "first differing after "
                    << (i < list.world.size() ? "world[" + std::to_string(i)
                                              : "overlay[" + std::to_string(i - list.world.size()))
                    << "] ("
                    << Describe(i < list.world.size() ? list.world[i]
                                                      : list.overlay[i - list.world.size()])
                    << "); the list up to it gives at pixel (" << at % GetParam().x << ", "
                    << at / GetParam().x << ") ours " << Rgba(ours[at]) << ", SDL's "
                    << Rgba(sdls[at]);
                return out.str();
            }
        }
        return "no part of the list alone differs (the cache of an earlier frame?)";
    }

    // Every pixel of both; a failure names the case, the pixel, both values and the item.
    void Compare(const DrawList& list, Way way, const std::string& name) {
        const Pixels sdls = Sdls(list);
        const Pixels ours = Ours(list, way);
        ASSERT_EQ(ours.size(), sdls.size()) << name;
        const size_t at = FirstDifference(ours, sdls);
        if (at == ours.size()) {
            return;
        }
        size_t differing = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            differing += ours[i] != sdls[i];
        }
        ADD_FAILURE() << name << (way == Way::kSurface ? ", into the surface" : ", into a texture")
                      << ": " << differing << " pixels differ; first at (" << at % GetParam().x
                      << ", " << at / GetParam().x << ") from the top left: ours " << Rgba(ours[at])
                      << ", SDL's " << Rgba(sdls[at]) << "\n  " << Culprit(list, way) << "\n"
                      << Describe(list);
        ++failures_;
    }

    // Cases from `make`, each drawn for one to three frames both ways.
    void Run(uint32_t seed, int cases, DrawList (*make)(Random&, Pool&, Vec2i)) {
        const Vec2i size = GetParam();
        Random rng(seed + static_cast<uint32_t>(size.x * 1000 + size.y));
        Pool pool(rng);
        // A few failing cases in full are enough to go on; more would bury them.
        for (int n = 0; n < cases && failures_ < 3; ++n) {
            pool.Age(rng);
            DrawList list = make(rng, pool, size);
            const int frames = rng.Chance(30) ? rng.Int(2, 3) : 1;
            for (int frame = 1; frame <= frames; ++frame) {
                if (frame > 1) {
                    NextFrame(rng, list);
                }
                const std::string name = "case " + std::to_string(n) + " frame " +
                                         std::to_string(frame) + " at " + std::to_string(size.x) +
                                         "x" + std::to_string(size.y);
                Compare(list, Way::kSurface, name);
                Compare(list, Way::kTargetTexture, name);
            }
        }
    }

    Target ours_, sdls_;
    std::unique_ptr<SdlCanvas> canvas_;
    std::unique_ptr<SdlReference> reference_;
    int failures_ = 0;
};

TEST_P(EngineSdlCanvasMatchesSdl, RandomListsGiveSdlsOwnPixels) {
    Run(kSeed, kCasesPerSize, RandomList);
}

// Opaque tiles over and under everything else: what the canvas leaves out under them, and the
// parts of the clear and of earlier items it still draws, must give SDL's pixels.
TEST_P(EngineSdlCanvasMatchesSdl, LayeredListsGiveSdlsOwnPixels) {
    Run(kSeed + 1, kCasesPerSize, LayeredList);
}

// The canvas fills solid quads itself, triangle by triangle as SDL does.
TEST_P(EngineSdlCanvasMatchesSdl, SolidQuadsGiveSdlsOwnPixels) {
    Run(kSeed + 4, kCasesPerSize, SolidList);
}

// Parts of the target: one to four rects, inside it or reaching out of it, some tiny, one
// now and then the whole target.
std::vector<SDL_Rect> RandomParts(Random& rng, Vec2i size) {
    std::vector<SDL_Rect> parts;
    for (int i = rng.Int(1, 4); i > 0; --i) {
        if (rng.Chance(10)) {
            parts.push_back({0, 0, size.x, size.y});
            continue;
        }
        const int x = rng.Int(-3, size.x - 1);
        const int y = rng.Int(-3, size.y - 1);
        parts.push_back({x, y, rng.Int(1, size.x + 3 - x), rng.Int(1, size.y + 3 - y)});
    }
    return parts;
}

bool InParts(const std::vector<SDL_Rect>& parts, int x, int y) {
    const SDL_Point p{x, y};
    return std::any_of(parts.begin(), parts.end(),
                       [&](const SDL_Rect& r) { return SDL_PointInRect(&p, &r); });
}

// Drawing a frame again in parts over the last one: inside the parts every pixel is the new
// frame's as a whole draw gives it, outside them the last frame's stays.
TEST_P(EngineSdlCanvasMatchesSdl, PartsDrawnAgainGiveTheWholeFramesPixels) {
    const Vec2i size = GetParam();
    Random rng(kSeed + 2 + static_cast<uint32_t>(size.x * 1000 + size.y));
    Pool pool(rng);
    Target whole = MakeTarget(size);
    ASSERT_TRUE(whole.renderer) << SDL_GetError();
    SdlCanvas whole_canvas(whole.renderer.get(), whole.surface.get());
    for (int n = 0; n < kCasesPerSize && failures_ < 3; ++n) {
        pool.Age(rng);
        DrawList list = rng.Chance(20)   ? SolidList(rng, pool, size)
                        : rng.Chance(50) ? RandomList(rng, pool, size)
                                         : LayeredList(rng, pool, size);
        canvas_->Draw(list, size);
        const Pixels before = SurfacePixels(*ours_.surface);
        NextFrame(rng, list);
        const std::vector<SDL_Rect> parts = RandomParts(rng, size);
        canvas_->Draw(list, size, parts);
        const Pixels ours = SurfacePixels(*ours_.surface);
        whole_canvas.Draw(list, size);
        const Pixels after = SurfacePixels(*whole.surface);
        for (int y = 0; y < size.y; ++y) {
            for (int x = 0; x < size.x; ++x) {
                const size_t i = static_cast<size_t>(y) * size.x + x;
                const uint32_t want = InParts(parts, x, y) ? after[i] : before[i];
                if (ours[i] != want) {
                    ADD_FAILURE() << "case " << n << ": pixel (" << x << ", " << y << ") "
                                  << (InParts(parts, x, y) ? "inside" : "outside")
                                  << " the parts: " << Rgba(ours[i]) << ", not " << Rgba(want)
                                  << "\n"
                                  << Describe(list);
                    ++failures_;
                    y = size.y;
                    break;
                }
            }
        }
    }
}

// Frames drawn only where FrameDamage says they changed, over the frame before, as the window
// does without a GPU: each comes out as the whole frame, through items that move, change,
// come and go.
TEST_P(EngineSdlCanvasMatchesSdl, FramesDrawnInTheirDamageGiveTheWholeFrames) {
    const Vec2i size = GetParam();
    Random rng(kSeed + 3 + static_cast<uint32_t>(size.x * 1000 + size.y));
    Pool pool(rng);
    Target whole = MakeTarget(size);
    ASSERT_TRUE(whole.renderer) << SDL_GetError();
    SdlCanvas whole_canvas(whole.renderer.get(), whole.surface.get());
    for (int n = 0; n < kCasesPerSize / 4 && failures_ < 3; ++n) {
        pool.Age(rng);
        DrawList list = rng.Chance(50) ? RandomList(rng, pool, size) : LayeredList(rng, pool, size);
        FrameDamage damage;
        for (int frame = 0; frame < 6; ++frame) {
            if (frame > 0) {
                NextFrame(rng, list);
                auto& items = rng.Chance(50) ? list.overlay : list.world;
                if (rng.Chance(20) && !items.empty()) {
                    items.erase(items.begin() + rng.Int(0, static_cast<int>(items.size()) - 1));
                } else if (rng.Chance(20)) {
                    items.insert(items.begin() + rng.Int(0, static_cast<int>(items.size())),
                                 RandomItem(rng, pool, size));
                }
            }
            std::vector<SDL_Rect> parts;
            for (const RectI& r : damage.Next(list, size)) {
                parts.push_back({r.x, r.y, r.w, r.h});
            }
            if (!parts.empty()) {
                canvas_->Draw(list, size, parts);
            }
            whole_canvas.Draw(list, size);
            const Pixels ours = SurfacePixels(*ours_.surface);
            const Pixels want = SurfacePixels(*whole.surface);
            const size_t at = FirstDifference(ours, want);
            if (at != ours.size()) {
                ADD_FAILURE() << "case " << n << " frame " << frame << ": pixel (" << at % size.x
                              << ", " << at / size.x << ") " << Rgba(ours[at]) << ", not "
                              << Rgba(want[at]) << "\n"
                              << Describe(list);
                ++failures_;
                break;
            }
        }
    }
}

// A fresh canvas whose very first frame is covered by an opaque copy, so that no clear is
// drawn: a translucent solid quad over it (a dialog's dimming) still blends.
TEST_P(EngineSdlCanvasMatchesSdl, FirstFrameWithoutAClearBlendsItsSolidQuads) {
    const Vec2i size = GetParam();
    auto backdrop = std::make_shared<Texture>(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            backdrop->SetPixel(x, y, Color::FromRgba8(20, 30, static_cast<uint8_t>(x * 30), 255));
        }
    }
    backdrop->Apply();
    DrawList list;
    DrawItem back;
    back.texture = backdrop;
    back.src = {0, 0, 8, 8};
    Vec2 corners[4] = {
        {-3, size.y + 3.0f}, {size.x + 3.0f, size.y + 3.0f}, {size.x + 3.0f, -3}, {-3, -3}};
    std::copy(corners, corners + 4, back.corners);
    DrawItem dim;
    dim.color = {0.02f, 0.03f, 0.06f, 0.62f};
    Vec2 whole[4] = {{0, static_cast<float>(size.y)},
                     {static_cast<float>(size.x), static_cast<float>(size.y)},
                     {static_cast<float>(size.x), 0},
                     {0, 0}};
    std::copy(whole, whole + 4, dim.corners);
    list.overlay = {back, dim};
    Compare(list, Way::kSurface, "backdrop and dimming");
}

// Rectangles on a small grid, often on the same rows or columns as earlier ones, touching them or
// a pixel away; some empty.
SDL_Rect RandomGridRect(Random& rng, int w, int h) {
    static constexpr int kLines[] = {0, 3, 4, 10, 11, 12, 20, 27, 28};
    auto coordinate = [&](int extent) {
        return rng.Chance(70) ? std::min(kLines[rng.Int(0, 8)], extent) : rng.Int(0, extent);
    };
    SDL_Rect r;
    r.x = coordinate(w - 1);
    r.y = coordinate(h - 1);
    r.w = rng.Chance(5) ? 0 : std::max(1, coordinate(w) - r.x);
    r.h = rng.Chance(5) ? 0 : std::max(1, coordinate(h) - r.y);
    return r;
}

// What the region holds, pixel by pixel: every query answered against a bitmap of the
// rectangles added. Uncovered parts must not overlap, must stay inside the rectangle asked
// about, and together with the set must fill it.
TEST(EngineCoveredRegion, HoldsExactlyTheRectanglesAdded) {
    constexpr int kW = 32;
    constexpr int kH = 30;
    Random rng(kSeed);
    CoveredRegion region;
    for (int round = 0; round < 200; ++round) {
        region.Clear();
        std::vector<int> added(kW * kH, 0);
        const int count = rng.Int(0, 12);
        for (int i = 0; i <= count; ++i) {
            const SDL_Rect asked = RandomGridRect(rng, kW, kH);
            if (asked.w > 0 && asked.h > 0) {
                // Every part of it, once; nothing of the set; nothing outside it.
                std::vector<SDL_Rect> parts;
                region.AppendUncovered(asked, parts);
                std::vector<int> drawn(kW * kH, 0);
                for (const SDL_Rect& p : parts) {
                    ASSERT_TRUE(p.w > 0 && p.h > 0) << "round " << round;
                    for (int y = p.y; y < p.y + p.h; ++y) {
                        for (int x = p.x; x < p.x + p.w; ++x) {
                            ASSERT_TRUE(x >= asked.x && x < asked.x + asked.w && y >= asked.y &&
                                        y < asked.y + asked.h)
                                << "round " << round << ": (" << x << ", " << y << ") outside";
                            ++drawn[y * kW + x];
                        }
                    }
                }
                bool all = true;
                for (int y = asked.y; y < asked.y + asked.h; ++y) {
                    for (int x = asked.x; x < asked.x + asked.w; ++x) {
                        ASSERT_EQ(drawn[y * kW + x], added[y * kW + x] ? 0 : 1)
                            << "round " << round << ": (" << x << ", " << y << ")";
                        all = all && added[y * kW + x];
                    }
                }
                ASSERT_EQ(region.Covers(asked), all) << "round " << round;
                ASSERT_EQ(parts.empty(), all) << "round " << round;
            }
            const SDL_Rect r = RandomGridRect(rng, kW, kH);
            region.Add(r);
            for (int y = r.y; y < r.y + r.h; ++y) {
                for (int x = r.x; x < r.x + r.w; ++x) {
                    added[y * kW + x] = 1;
                }
            }
            ASSERT_EQ(region.Empty(), std::count(added.begin(), added.end(), 1) == 0);
        }
    }
}

// Past its bounds the region takes in less than was added, never more.
TEST(EngineCoveredRegion, StaysInsideWhatWasAddedPastItsBounds) {
    constexpr int kW = 1500;
    constexpr int kH = 700;
    CoveredRegion region;
    std::vector<uint8_t> added(static_cast<size_t>(kW) * kH, 0);
    Random rng(kSeed);
    for (int i = 0; i < 3000; ++i) {
        // Small and scattered: many rows and columns of their own.
        const SDL_Rect r{rng.Int(0, kW - 3), rng.Int(0, kH - 3), rng.Int(1, 2), rng.Int(1, 2)};
        region.Add(r);
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                added[static_cast<size_t>(y) * kW + x] = 1;
            }
        }
    }
    std::vector<SDL_Rect> parts;
    region.AppendUncovered({0, 0, kW, kH}, parts);
    std::vector<uint8_t> covered(added.size(), 1);
    for (const SDL_Rect& p : parts) {
        for (int y = p.y; y < p.y + p.h; ++y) {
            for (int x = p.x; x < p.x + p.w; ++x) {
                covered[static_cast<size_t>(y) * kW + x] = 0;
            }
        }
    }
    size_t held = 0;
    for (size_t i = 0; i < added.size(); ++i) {
        ASSERT_TRUE(!covered[i] || added[i]) << "pixel " << i % kW << ", " << i / kW;
        held += covered[i];
    }
    EXPECT_GT(held, 0u);
    EXPECT_LT(held, static_cast<size_t>(std::count(added.begin(), added.end(), 1)))
        << "the bounds were not reached";
}

std::string SizeName(const testing::TestParamInfo<Vec2i>& info) {
    return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
}

INSTANTIATE_TEST_SUITE_P(Targets, EngineSdlCanvasMatchesSdl,
                         testing::Values(Vec2i{61, 47}, Vec2i{29, 53}, Vec2i{7, 3}), SizeName);

}  // namespace
}  // namespace engine

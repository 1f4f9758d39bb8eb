#include "engine/platform/sdl/sdl_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "engine/gfx/texture_reduce.h"
#include "engine/gfx/view_math.h"
#include "engine/platform/sdl/blend_rows.h"
#include "engine/platform/sdl/solid_triangle.h"

namespace engine {

namespace {

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

SDL_Color ToSdl(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

bool RegionInside(const RectI& r, const Texture& t) {
    return r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x <= t.Width() - r.w &&
           r.y <= t.Height() - r.h;
}

// `r` cut to the texture; false when nothing is left.
bool ClipRegion(RectI& r, const Texture& t) {
    const SDL_Rect bounds{0, 0, t.Width(), t.Height()};
    const SDL_Rect asked{r.x, r.y, r.w, r.h};
    SDL_Rect inside;
    if (!SDL_IntersectRect(&asked, &bounds, &inside)) {
        return false;
    }
    r = {inside.x, inside.y, inside.w, inside.h};
    return true;
}

// SDL gets our rows as they are (bottom row first), so texture v grows with our y.
void TexCoords(const DrawItem& item, SDL_FPoint uv[4]) {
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
    uv[0] = {u0, v0};
    uv[1] = {u1, v0};
    uv[2] = {u1, v1};
    uv[3] = {u0, v1};
}

// `listed` as every path draws it, null when nothing is drawn. A region reaching out of its
// texture: SDL copies the part inside, but rejects a whole batch of triangles for one texture
// coordinate outside, and the kept copies would read past the texels. Every path takes the part
// inside (in `clipped`); an empty region draws nothing.
const DrawItem* AsDrawn(const DrawItem& listed, DrawItem& clipped) {
    if (listed.texture && (listed.texture->Width() == 0 || listed.texture->Height() == 0)) {
        return nullptr;  // nothing sensible to draw
    }
    if (listed.texture && !RegionInside(listed.src, *listed.texture)) {
        clipped = listed;
        return ClipRegion(clipped.src, *listed.texture) ? &clipped : nullptr;
    }
    return &listed;
}

// An unrotated quad's place and flip for RenderCopyEx; false for a turned one.
bool Upright(const DrawItem& item, const SDL_FPoint c[4], SDL_FRect& dst, int& flip) {
    constexpr float kEpsilon = 1e-3f;
    const SDL_FPoint& bl = c[0];
    const SDL_FPoint& br = c[1];
    const SDL_FPoint& tr = c[2];
    const SDL_FPoint& tl = c[3];
    const bool aligned = std::abs(bl.y - br.y) < kEpsilon && std::abs(tl.y - tr.y) < kEpsilon &&
                         std::abs(bl.x - tl.x) < kEpsilon && std::abs(br.x - tr.x) < kEpsilon;
    if (!aligned) {
        return false;
    }
    dst = {std::min(bl.x, br.x), std::min(bl.y, tl.y), std::abs(br.x - bl.x),
           std::abs(bl.y - tl.y)};
    // SDL's row 0 is our bottom row, so an upright quad (bottom below top) is a vertical flip.
    flip = SDL_FLIP_NONE;
    if ((br.x < bl.x) != item.flip_x) {
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if ((bl.y > tl.y) != item.flip_y) {
        flip |= SDL_FLIP_VERTICAL;
    }
    return true;
}

// A coordinate's whole pixel, rounded down; kept in int's range.
int PixelEdge(float v) {
    constexpr float kLimit = 1 << 30;
    return static_cast<int>(std::floor(std::clamp(v, -kLimit, kLimit)));
}

// The pixels a copy covers, from its edges rounded down: two copies sharing an edge meet there
// (a rounded origin plus a rounded size would leave a pixel between them now and then).
// Taken from the corners of an upright quad, not from its width, which is rounded as well.
SDL_Rect WholePixels(const SDL_FPoint c[4]) {
    const int left = PixelEdge(std::min(c[0].x, c[1].x));
    const int top = PixelEdge(std::min(c[0].y, c[3].y));
    return {left, top, PixelEdge(std::max(c[0].x, c[1].x)) - left,
            PixelEdge(std::max(c[0].y, c[3].y)) - top};
}

bool OffTarget(const SDL_Rect& rect, Vec2i size) {
    return rect.x >= size.x || rect.y >= size.y || rect.x + rect.w <= 0 || rect.y + rect.h <= 0;
}

}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, SDL_Surface* surface)
    : renderer_(renderer), surface_(surface) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (!software_ || (surface_ && surface_->format->format != SDL_PIXELFORMAT_ABGR8888)) {
        surface_ = nullptr;
    }
}

size_t SdlCanvas::SizedKeyHash::operator()(const SizedKey& k) const {
    size_t h = std::hash<const void*>()(k.texture);
    for (int v : {k.sx, k.sy, k.sw, k.sh, k.w, k.h, k.flip}) {
        h = h * 1000003u ^ static_cast<size_t>(static_cast<unsigned>(v));
    }
    return h;
}

void SdlCanvas::Draw(const DrawList& list, Vec2i size, const std::vector<SDL_Rect>& parts) {
    ++draws_;
    direct_ = surface_ != nullptr && SDL_GetRenderTarget(renderer_) == nullptr;
    clip_ = {0, 0, size.x, size.y};
    clipped_ = false;
    placed_.clear();
    Place(list.world, &list.view, size);
    Place(list.overlay, nullptr, size);
    // Parts are drawn only where every path clips: straight into the surface.
    if (parts.empty() || !direct_ || SDL_BYTEORDER != SDL_LIL_ENDIAN) {
        DrawPart(list, size);
    } else {
        const SDL_Rect whole{0, 0, surface_->w, surface_->h};
        for (const SDL_Rect& part : parts) {
            clipped_ = SDL_IntersectRect(&part, &whole, &clip_);
            if (clipped_) {
                DrawPart(list, size);
            }
        }
        clipped_ = false;
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    DropDeadTextures();
}

void SdlCanvas::Place(const std::vector<DrawItem>& items, const View* view, Vec2i size) {
    for (const DrawItem& item : items) {
        Placed& p = placed_.emplace_back();
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (int i = 0; i < 4; ++i) {
            const Vec2 c = view ? WorldToScreen(*view, size, item.corners[i]) : item.corners[i];
            p.corners[i] = {c.x, c.y};
            x0 = std::min(x0, c.x), y0 = std::min(y0, c.y);
            x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
        }
        // Two pixels of slack for truncation and filtering; anything odd reaches everywhere.
        constexpr float kFar = 1 << 24;
        if (std::abs(x0) < kFar && std::abs(y0) < kFar && std::abs(x1) < kFar &&
            std::abs(y1) < kFar) {
            const int left = static_cast<int>(std::floor(x0)) - 2;
            const int top = static_cast<int>(std::floor(y0)) - 2;
            p.reach = {left, top, static_cast<int>(std::ceil(x1)) + 2 - left,
                       static_cast<int>(std::ceil(y1)) + 2 - top};
        } else {
            p.reach = {INT32_MIN / 2, INT32_MIN / 2, INT32_MAX, INT32_MAX};
        }
    }
}

bool SdlCanvas::Outside(const Placed& placed) const {
    return clipped_ && !SDL_HasIntersection(&placed.reach, &clip_);
}

void SdlCanvas::DrawPart(const DrawList& list, Vec2i size) {
    // Solid quads blend with the renderer's draw mode, whether or not a clear comes first.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (direct_) {
        SDL_SetClipRect(surface_, nullptr);  // what the renderer clips to: all of it
        SDL_RenderSetClipRect(renderer_, clipped_ ? &clip_ : nullptr);
        if (!clipped_) {
            clip_ = {0, 0, surface_->w, surface_->h};
        }
    }
    clear_ = ToSdl(list.clear);
    clear_pending_ = true;
    const Placed* world = placed_.data();
    const Placed* overlay = placed_.data() + list.world.size();
    Planned* plans = nullptr;
    planned_ = direct_ && SDL_BYTEORDER == SDL_LIL_ENDIAN;
    if (planned_) {
        plans_.assign(list.world.size() + list.overlay.size(), {});
        plans = plans_.data();
        pieces_.clear();
        covered_.Clear();
        PlanItems(list.overlay, overlay, size, plans + list.world.size());
        PlanItems(list.world, world, size, plans);
    }
    DrawItems(list.world, world, size, plans);
    DrawItems(list.overlay, overlay, size, plans ? plans + list.world.size() : nullptr);
    Flush();
    ClearIfPending();
    if (direct_) {
        SDL_RenderFlush(renderer_);  // whatever was queued lands before anyone reads the surface
    }
}

// Whatever is batched or queued lands in the surface, before the canvas writes to it itself.
void SdlCanvas::LandQueued() {
    Flush();
    ClearIfPending();
    if (queued_) {
        SDL_RenderFlush(renderer_);
        queued_ = false;
    }
}

void SdlCanvas::ClearIfPending() {
    if (!clear_pending_) {
        return;
    }
    clear_pending_ = false;
    // The pixels that opaque copies replace later keep nothing of the clear: only the others
    // are filled, as SDL's clear fills the surface.
    if (planned_ && !covered_.Empty()) {
        if (queued_) {
            SDL_RenderFlush(renderer_);
            queued_ = false;
        }
        clear_parts_.clear();
        covered_.AppendUncovered(clip_, clear_parts_);
        const Uint32 pixel = SDL_MapRGBA(surface_->format, clear_.r, clear_.g, clear_.b, clear_.a);
        SDL_SetClipRect(surface_, nullptr);
        for (const SDL_Rect& part : clear_parts_) {
            SDL_FillRect(surface_, &part, pixel);
        }
        return;
    }
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
    if (clipped_) {
        // SDL's clear ignores the clip rect; a fill that replaces keeps to it.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, &clip_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    } else {
        SDL_RenderClear(renderer_);
    }
    queued_ = true;
}

// Walks the items backwards, keeping the pixels that opaque copies at full alpha replace (they
// leave no trace of what was below). Each earlier unrotated copy into the surface draws only
// its parts outside those pixels, the kept copy being at its size on screen; one with none
// left is not drawn at all. Everything else is drawn as it is and hides nothing.
void SdlCanvas::PlanItems(const std::vector<DrawItem>& items, const Placed* placed, Vec2i size,
                          Planned* plans) {
    const SDL_Rect bounds = clip_;
    DrawItem clipped;
    for (size_t n = items.size(); n-- > 0;) {
        if (Outside(placed[n])) {
            continue;
        }
        const DrawItem* item = AsDrawn(items[n], clipped);
        if (!item || !item->texture) {
            continue;
        }
        const SDL_FPoint* corners = placed[n].corners;
        // What CopySized takes straight into the surface, and the pixels BlitDirect touches.
        SDL_FRect dst;
        int flip = 0;
        if (!Upright(*item, corners, dst, flip)) {
            continue;
        }
        const SDL_Rect rect = WholePixels(corners);
        if (rect.w <= 0 || rect.h <= 0 || OffTarget(rect, size)) {
            continue;
        }
        const SDL_Color color = ToSdl(item->color);
        SDL_Rect touched;
        if (color.a == 0 || !SDL_IntersectRect(&rect, &bounds, &touched)) {
            continue;
        }
        if (covered_.Covers(touched)) {
            plans[n].hidden = true;
            continue;
        }
        const SizedKey key{item->texture.get(), item->src.x, item->src.y, item->src.w,
                           item->src.h,         rect.w,      rect.h,      flip};
        Sized* sized = MakeSized(*item, key);
        if (!sized || sized->invisible) {
            continue;
        }
        Planned& plan = plans[n];
        plan.sized = sized;
        plan.first = static_cast<uint32_t>(pieces_.size());
        covered_.AppendUncovered(touched, pieces_);
        plan.count = static_cast<uint32_t>(pieces_.size()) - plan.first;
        // BlitDirect's rows for such a copy give the copy's pixels, whatever was below: a plain
        // copy, or SDL's modulated blend, whose alpha of 255 leaves no share to the target.
        if (sized->opaque && color.a == 255) {
            covered_.Add(touched);
        }
    }
}

void SdlCanvas::DrawItems(const std::vector<DrawItem>& items, const Placed* placed, Vec2i size,
                          const Planned* plans) {
    DrawItem clipped;
    for (size_t n = 0; n < items.size(); ++n) {
        // An item wholly outside the part leaves its pixels as they are, wherever it goes.
        if (Outside(placed[n])) {
            continue;
        }
        const DrawItem* use = AsDrawn(items[n], clipped);
        if (!use) {
            continue;
        }
        const DrawItem& item = *use;
        const SDL_FPoint* corners = placed[n].corners;
        if (item.texture && CopyAxisAligned(item, corners, size, plans ? &plans[n] : nullptr)) {
            continue;
        }
        if (item.texture && direct_ && DrawTurned(item, corners, size)) {
            continue;
        }
        if (!item.texture && direct_ && FillSolid(item, corners)) {
            continue;
        }
        SDL_Texture* texture = nullptr;
        if (item.texture) {
            texture = Upload(item.texture);
            if (!texture) {
                continue;  // failed upload
            }
        }
        if (texture != batch_texture_) {
            Flush();
            batch_texture_ = texture;
        }
        AddQuad(item, corners, texture);
    }
}

// Unrotated textured quads go through RenderCopy: exact texel mapping on every renderer (the
// software renderer's triangle path maps texture coordinates one texel short) and faster.
bool SdlCanvas::CopyAxisAligned(const DrawItem& item, const SDL_FPoint c[4], Vec2i size,
                                const Planned* plan) {
    SDL_FRect dst;
    int flip = 0;
    if (!Upright(item, c, dst, flip)) {
        return false;
    }
    // Even when nothing of it is drawn: the triangles before it go out in a batch of their own.
    Flush();
    const SDL_Rect src{item.src.x, item.src.y, item.src.w, item.src.h};
    if (software_ && CopySized(item, WholePixels(c), flip, size, plan)) {
        return true;
    }
    SDL_Texture* texture = Upload(item.texture);
    if (!texture) {
        return true;
    }
    ClearIfPending();
    const SDL_Color color = ToSdl(item.color);
    // An opaque texture at full alpha needs no blending on a GPU. (SDL's software copy treats
    // an unblended texture with an alpha channel differently, so it keeps blending.)
    const bool replaces = !software_ && color.a == 255 && item.texture->IsOpaque();
    SDL_SetTextureBlendMode(texture, replaces ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    SDL_RenderCopyExF(renderer_, texture, &src, &dst, 0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
    queued_ = true;
    return true;
}

// On the software renderer a copy goes to the whole pixels `rect` between its edges (SDL's own
// copy truncates origin and size apart, leaving seams between tiles). As SDL does, the region
// is scaled into a surface of that size (linear filter, no blending; averaged first where it
// shrinks past half, see ReduceForScale), flipped, then blended with the colour and alpha
// modulation. The first two steps depend only on the region, the size and the flip, so they are
// kept; each frame does the last step alone.
bool SdlCanvas::CopySized(const DrawItem& item, const SDL_Rect& rect, int flip, Vec2i size,
                          const Planned* plan) {
    if constexpr (SDL_BYTEORDER != SDL_LIL_ENDIAN) {
        return false;  // the copies below take RGBA32 for ABGR8888
    }
    if (plan && plan->hidden) {
        return true;
    }
    if (rect.w <= 0 || rect.h <= 0) {
        return false;  // left to SDL, whatever it makes of it
    }
    if (OffTarget(rect, size)) {
        return true;  // nothing of it on screen
    }
    const SDL_Color color = ToSdl(item.color);
    if (color.a == 0) {
        return true;
    }
    Sized* sized = plan ? plan->sized : nullptr;
    if (!sized) {
        const SizedKey key{item.texture.get(), item.src.x, item.src.y, item.src.w,
                           item.src.h,         rect.w,     rect.h,     flip};
        sized = MakeSized(item, key);
    }
    if (!sized) {
        return false;
    }
    sized->last_used = draws_;
    if (sized->invisible) {
        return true;
    }
    // Blending an opaque source at full alpha leaves exactly the source's pixels, so a copy
    // that covers the whole target makes the clear useless.
    const bool replaces = sized->opaque && color.a == 255;
    if (clear_pending_ && replaces && rect.x <= 0 && rect.y <= 0 && rect.x + rect.w >= size.x &&
        rect.y + rect.h >= size.y && CoversTarget(rect)) {
        clear_pending_ = false;
    }
    ClearIfPending();
    if (direct_) {
        if (queued_) {
            SDL_RenderFlush(renderer_);
            queued_ = false;
        }
        if (plan && plan->sized) {
            for (uint32_t i = 0; i < plan->count; ++i) {
                BlitDirect(*sized, rect, pieces_[plan->first + i], color);
            }
            return true;
        }
        SDL_Rect part;
        if (SDL_IntersectRect(&rect, &clip_, &part)) {
            BlitDirect(*sized, rect, part, color);
        }
        return true;
    }
    if (!sized->texture) {
        SDL_Surface* pixels = sized->surface.get();
        sized->texture.reset(SDL_CreateTexture(renderer_, pixels->format->format,
                                               SDL_TEXTUREACCESS_STATIC, pixels->w, pixels->h));
        if (!sized->texture) {
            return false;
        }
        SDL_UpdateTexture(sized->texture.get(), nullptr, pixels->pixels, pixels->pitch);
    }
    SDL_Texture* texture = sized->texture.get();
    SDL_SetTextureBlendMode(texture, replaces ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    SDL_RenderCopy(renderer_, texture, nullptr, &rect);
    queued_ = true;
    return true;
}

bool SdlCanvas::CoversTarget(const SDL_Rect& rect) const {
    int w = 0;
    int h = 0;
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer_)) {
        SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
    } else if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
        return false;
    }
    return rect.x <= 0 && rect.y <= 0 && rect.x + rect.w >= w && rect.y + rect.h >= h;
}

// Straight into the surface, giving the pixels SDL's blit would.
void SdlCanvas::BlitDirect(Sized& sized, const SDL_Rect& rect, const SDL_Rect& part,
                           SDL_Color color) {
    const bool modulated = (color.r & color.g & color.b & color.a) != 255;
    // An opaque copy is one opaque run a row: nothing to work out.
    BlendRuns(*sized.surface,
              sized.opaque ? nullptr : KeptRuns(sized.runs, *sized.surface, sized.made),
              sized.opaque ? AlphaRuns::Kind::kOpaque : AlphaRuns::Kind::kMixed, {rect.x, rect.y},
              part, color, modulated);
}

const AlphaRuns* SdlCanvas::KeptRuns(AlphaRuns& runs, const SDL_Surface& surface,
                                     uint64_t made) const {
    if (made == draws_) {
        return nullptr;
    }
    if (!runs.Built()) {
        runs.Build(surface.pixels, surface.pitch, surface.w, surface.h);
    }
    return &runs;
}

void SdlCanvas::BlendRuns(const SDL_Surface& from, const AlphaRuns* runs, AlphaRuns::Kind whole,
                          SDL_Point at, const SDL_Rect& part, SDL_Color color, bool modulated) {
    const bool argb = from.format->format == SDL_PIXELFORMAT_ARGB8888;
    const int x0 = part.x - at.x;
    const int x1 = x0 + part.w;
    [[maybe_unused]] constexpr int kAhead = 8;
    for (int y = part.y; y < part.y + part.h; ++y) {
        const auto* in = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(from.pixels) + static_cast<size_t>(y - at.y) * from.pitch);
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface_->pixels) +
                                              static_cast<size_t>(y) * surface_->pitch) +
                    part.x;
#if defined(__GNUC__)
        // A narrow part (a seam between tiles) goes down a column, a cache line or two per row
        // that nothing fetches ahead: ask for them some rows early.
        if (part.w <= 16 && y + kAhead < part.y + part.h) {
            __builtin_prefetch(reinterpret_cast<const Uint8*>(in + x0) + kAhead * from.pitch);
            __builtin_prefetch(reinterpret_cast<const Uint8*>(out) + kAhead * surface_->pitch, 1);
        }
#endif
        const AlphaRuns::Run all{x0, part.w, whole};
        for (const AlphaRuns::Run& run : runs ? runs->Row(y - at.y) : std::span(&all, 1)) {
            if (run.x >= x1) {
                break;
            }
            const int a = std::max(run.x, x0);
            const int n = std::min(run.x + run.n, x1) - a;
            if (n <= 0 || run.kind == AlphaRuns::Kind::kClear) {
                continue;  // a clear run leaves the target as it is, modulated or not
            }
            const Uint32* s = in + a;
            Uint32* d = out + (a - x0);
            if (modulated) {
                rows::Modulated(s, d, n, color, argb);
            } else if (run.kind == AlphaRuns::Kind::kOpaque) {
                argb ? rows::SwapRedBlue(s, d, n)
                     : static_cast<void>(std::memcpy(d, s, static_cast<size_t>(n) * 4));
            } else {
                argb ? rows::OverArgb(s, d, n) : rows::OverAbgr(s, d, n);
            }
        }
    }
}

namespace {

// `region` of `source` scaled into `out` (w x h, RGBA32) with SDL's linear filter.
bool Stretch(const Texture& source, SDL_Rect region, int w, int h, Uint32* out) {
    SdlSurfacePtr from(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(source.Data()), source.Width(), source.Height(), 32,
        source.Width() * 4, SDL_PIXELFORMAT_RGBA32));
    SdlSurfacePtr to(
        SDL_CreateRGBSurfaceWithFormatFrom(out, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32));
    return from && to && SDL_SoftStretchLinear(from.get(), &region, to.get(), nullptr) == 0;
}

}  // namespace

SdlCanvas::Sized* SdlCanvas::MakeSized(const DrawItem& item, const SizedKey& key) {
    const Texture& texture = *item.texture;
    Sized& entry = sized_[key];
    if (entry.surface && !entry.owner.expired() && entry.version == texture.Version()) {
        return &entry;
    }
    const int w = key.w;
    const int h = key.h;
    // Shrunk past half, the region is averaged down first and drawn as a texture of its own.
    const std::shared_ptr<Texture> reduced =
        ReduceForScale(texture, {key.sx, key.sy, key.sw, key.sh}, {w, h});
    const Texture& source = reduced ? *reduced : texture;
    const SDL_Rect region = reduced ? SDL_Rect{0, 0, source.Width(), source.Height()}
                                    : SDL_Rect{key.sx, key.sy, key.sw, key.sh};
    const bool same_size = w == region.w && h == region.h;
    const bool whole = same_size && region.x == 0 && region.y == 0 && region.w == source.Width() &&
                       region.h == source.Height();
    // The formats of SDL's own intermediate surfaces: a flipped copy is scaled into ARGB8888
    // unless the whole texture is drawn at its own size; an unflipped one blends from the
    // texture's format. The blitter, and so the rounding, follows the format.
    const bool argb = key.flip != SDL_FLIP_NONE && !whole;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    scratch_.resize(count);
    if (same_size) {
        for (int y = 0; y < h; ++y) {
            std::memcpy(&scratch_[static_cast<size_t>(y) * w],
                        source.Data() + (static_cast<size_t>(region.y + y) * source.Width() +
                                         static_cast<size_t>(region.x)) *
                                            4,
                        static_cast<size_t>(w) * 4);
        }
    } else if (!Stretch(source, region, w, h, scratch_.data())) {
        sized_.erase(key);
        return nullptr;
    }
    bool opaque = true;
    bool invisible = true;
    for (Uint32 p : scratch_) {
        opaque = opaque && (p >> 24) == 255;
        invisible = invisible && (p >> 24) == 0;
    }
    // An opaque copy's format changes no pixel (unmodulated it replaces the target; modulated,
    // SDL's arithmetic is the same for both formats), so it takes the target's format and is
    // copied with memcpy.
    const bool keep_argb = argb && !opaque;
    const Uint32 format = keep_argb ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
    if (!entry.surface || entry.surface->format->format != format || entry.surface->w != w ||
        entry.surface->h != h) {
        entry.surface.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
        if (!entry.surface) {
            sized_.erase(key);
            return nullptr;
        }
    }
    // Flip (and swap red and blue for ARGB8888) into the copy.
    const bool flip_x = (key.flip & SDL_FLIP_HORIZONTAL) != 0;
    const bool flip_y = (key.flip & SDL_FLIP_VERTICAL) != 0;
    for (int y = 0; y < h; ++y) {
        const Uint32* in = &scratch_[static_cast<size_t>(flip_y ? h - 1 - y : y) * w];
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(entry.surface->pixels) +
                                              static_cast<size_t>(y) * entry.surface->pitch);
        for (int x = 0; x < w; ++x) {
            const Uint32 p = in[flip_x ? w - 1 - x : x];
            out[x] = keep_argb ? (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu) : p;
        }
    }
    entry.runs.Reset();
    entry.made = draws_;
    entry.texture.reset();  // made again from the new pixels when the renderer needs one
    entry.owner = item.texture;
    entry.version = texture.Version();
    entry.opaque = opaque;
    entry.invisible = invisible;
    return &entry;
}

namespace {

// Four triangles around the centre: SDL's software renderer takes two triangles that form an
// upright rectangle for a plain blit and loses a quarter-turned texture's rotation.
constexpr int kQuadIndices[12] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};

void QuadVertices(const DrawItem& item, const SDL_FPoint corners[4], bool textured,
                  SDL_Vertex out[5]) {
    SDL_FPoint uv[4] = {};
    if (textured) {
        TexCoords(item, uv);
    }
    const SDL_Color color = ToSdl(item.color);
    for (int i = 0; i < 4; ++i) {
        out[i] = {corners[i], color, uv[i]};
    }
    const SDL_FPoint centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    const SDL_FPoint uv_centre{(uv[0].x + uv[2].x) / 2, (uv[0].y + uv[2].y) / 2};
    out[4] = {centre, color, uv_centre};
}

}  // namespace

void SdlCanvas::AddQuad(const DrawItem& item, const SDL_FPoint corners[4], SDL_Texture* texture) {
    SDL_Vertex quad[5];
    QuadVertices(item, corners, texture != nullptr, quad);
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), quad, quad + 5);
    for (int index : kQuadIndices) {
        indices_.push_back(base + index);
    }
}

namespace {

// SDL's software renderer fills two triangles of a batch that it takes for an upright
// rectangle as one rect (SDL_SW_RenderGeometryRaw): its test, on triangle `prev` then `cur`.
bool SdlTakesForRect(const SDL_Vertex v[5], const int prev[3], const int cur[3]) {
    int shared = 0;
    for (int j = 0; j < 3; ++j) {
        shared += prev[j] == cur[0] || prev[j] == cur[1] || prev[j] == cur[2];
    }
    if (shared != 2) {
        return false;
    }
    auto x = [&](int k) { return v[k].position.x; };
    auto y = [&](int k) { return v[k].position.y; };
    const int k0 = cur[0], k1 = cur[1], k2 = cur[2];
    int a, b;  // its top-left and bottom-right vertices
    if (x(k0) <= x(k1) && y(k0) <= y(k1)) {
        a = x(k0) <= x(k2) && y(k0) <= y(k2) ? k0 : k2;
    } else {
        a = x(k1) <= x(k2) && y(k1) <= y(k2) ? k1 : k2;
    }
    if (x(k0) >= x(k1) && y(k0) >= y(k1)) {
        b = x(k0) >= x(k2) && y(k0) >= y(k2) ? k0 : k2;
    } else {
        b = x(k1) >= x(k2) && y(k1) >= y(k2) ? k1 : k2;
    }
    auto other = [&](const int k[3]) {
        return k[0] != a && k[0] != b ? k[0] : k[1] != a && k[1] != b ? k[1] : k[2];
    };
    auto square = [&](int c) {
        return (x(a) == x(c) && y(b) == y(c)) || (y(a) == y(c) && x(b) == x(c));
    };
    return square(other(cur)) && square(other(prev));
}

}  // namespace

// SDL fills each of the quad's triangles into a surface of its own and blends that over the
// target (SDL_SW_FillTriangle): the same pixels come from blending the colour over the runs
// each triangle fills.
bool SdlCanvas::FillSolid(const DrawItem& item, const SDL_FPoint corners[4]) {
    if constexpr (SDL_BYTEORDER != SDL_LIL_ENDIAN) {
        return false;
    }
    SDL_Vertex quad[5];
    QuadVertices(item, corners, false, quad);
    SDL_Point points[5];
    for (int i = 0; i < 5; ++i) {
        const SDL_FPoint& p = quad[i].position;
        constexpr auto kReach = static_cast<float>(kSolidTriangleReach);
        if (!(std::abs(p.x) < kReach && std::abs(p.y) < kReach)) {
            return false;  // far off (or not a number): left to SDL
        }
        // SDL truncates towards zero.
        points[i] = {static_cast<int>(p.x), static_cast<int>(p.y)};
    }
    for (int t = 0; t < 3; ++t) {
        if (SdlTakesForRect(quad, &kQuadIndices[3 * t], &kQuadIndices[3 * t + 3])) {
            return false;
        }
    }
    const SDL_Color color = quad[0].color;
    if (color.a == 0) {
        return true;
    }
    LandQueued();
    struct Target {
        Uint32 pixel;
        Uint8* pixels;
        int pitch;
    };
    const Target target{static_cast<Uint32>(color.a) << 24 | static_cast<Uint32>(color.b) << 16 |
                            static_cast<Uint32>(color.g) << 8 | color.r,
                        static_cast<Uint8*>(surface_->pixels), surface_->pitch};
    // One reference captured: small enough for std::function to hold without allocating.
    const std::function<void(int, int, int)> row = [&target](int y, int x, int n) {
        rows::SolidOver(
            target.pixel,
            reinterpret_cast<Uint32*>(target.pixels + static_cast<size_t>(y) * target.pitch) + x,
            n);
    };
    for (int t = 0; t < 4; ++t) {
        const SDL_Point triangle[3] = {points[kQuadIndices[3 * t]], points[kQuadIndices[3 * t + 1]],
                                       points[kQuadIndices[3 * t + 2]]};
        ForEachSolidTriangleRow(triangle, clip_, row);
    }
    return true;
}

size_t SdlCanvas::TurnedKeyHash::operator()(const TurnedKey& k) const {
    size_t h = std::hash<const void*>()(k.texture);
    for (int i = 0; i < 10; ++i) {
        h = h * 1000003u ^ static_cast<size_t>(static_cast<unsigned>(k.xy[i]));
        h = h * 1000003u ^ static_cast<size_t>(static_cast<unsigned>(k.uv[i]));
    }
    return h;
}

// SDL fills each triangle on whole-pixel vertices, sampling texels and blending them one by
// one with its generic arithmetic. What a triangle writes depends only on those vertices and
// the texture, so it is filled once (unblended, unmodulated, in a surface of its own) and each
// frame blends the kept texels with the item's colour.
bool SdlCanvas::DrawTurned(const DrawItem& item, const SDL_FPoint corners[4], Vec2i size) {
    SDL_Vertex quad[5];
    QuadVertices(item, corners, true, quad);
    TurnedKey key{item.texture.get(), {}, {}};
    for (int i = 0; i < 5; ++i) {
        key.xy[2 * i] = static_cast<int>(quad[i].position.x);
        key.xy[2 * i + 1] = static_cast<int>(quad[i].position.y);
        key.uv[2 * i] = static_cast<int>(quad[i].tex_coord.x * item.texture->Width());
        key.uv[2 * i + 1] = static_cast<int>(quad[i].tex_coord.y * item.texture->Height());
        // SDL cuts a triangle's pixels to the target and truncates its vertices towards zero,
        // as the key does: what it fills is the same moved by whole pixels. Not much past the
        // edges, where the kept triangles would hold pixels that are never drawn.
        constexpr float kMargin = 64;
        const SDL_FPoint& p = quad[i].position;
        if (!(p.x > -kMargin && p.y > -kMargin && p.x < static_cast<float>(size.x) + kMargin &&
              p.y < static_cast<float>(size.y) + kMargin)) {
            return false;
        }
    }
    const SDL_Color color = ToSdl(item.color);
    if (color.a == 0) {
        return true;
    }
    Turned& entry = turned_[key];
    if (!entry.triangles[0] || entry.owner.expired() || entry.version != item.texture->Version()) {
        if (!MakeTurned(item, quad, entry)) {
            turned_.erase(key);
            return false;
        }
    }
    entry.last_used = draws_;
    LandQueued();
    for (int t = 0; t < 4; ++t) {
        const SDL_Surface* from = entry.triangles[t].get();
        const SDL_Rect placed{entry.origin[t].x, entry.origin[t].y, from->w, from->h};
        SDL_Rect part;
        if (SDL_IntersectRect(&placed, &clip_, &part)) {
            // SDL blends a triangle's texels with its generic arithmetic, whatever the colour.
            BlendRuns(*from, KeptRuns(entry.runs[t], *from, entry.made), AlphaRuns::Kind::kMixed,
                      entry.origin[t], part, color, true);
        }
    }
    return true;
}

bool SdlCanvas::MakeTurned(const DrawItem& item, const SDL_Vertex quad[5], Turned& entry) {
    const Texture& source = *item.texture;
    for (int t = 0; t < 4; ++t) {
        SDL_Vertex tri[3];
        int x0 = INT32_MAX;
        int y0 = INT32_MAX;
        int x1 = INT32_MIN;
        int y1 = INT32_MIN;
        for (int k = 0; k < 3; ++k) {
            tri[k] = quad[kQuadIndices[3 * t + k]];
            tri[k].color = {255, 255, 255, 255};
            const int x = static_cast<int>(tri[k].position.x);
            const int y = static_cast<int>(tri[k].position.y);
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        // A pixel of margin: the triangle is filled where SDL would fill it, moved by whole pixels.
        const SDL_Point origin{x0 - 1, y0 - 1};
        for (SDL_Vertex& v : tri) {
            v.position = {static_cast<float>(static_cast<int>(v.position.x) - origin.x),
                          static_cast<float>(static_cast<int>(v.position.y) - origin.y)};
        }
        SdlSurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, x1 - x0 + 3, y1 - y0 + 3, 32,
                                                             SDL_PIXELFORMAT_ABGR8888));
        if (!surface) {
            return false;
        }
        SdlRendererPtr renderer(SDL_CreateSoftwareRenderer(surface.get()));
        if (!renderer) {
            return false;
        }
        SdlTexturePtr texture(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_RGBA32,
                                                SDL_TEXTUREACCESS_STATIC, source.Width(),
                                                source.Height()));
        if (!texture) {
            return false;
        }
        SDL_UpdateTexture(texture.get(), nullptr, source.Data(), source.Width() * 4);
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
        SDL_RenderGeometry(renderer.get(), texture.get(), tri, 3, nullptr, 0);
        SDL_RenderFlush(renderer.get());
        texture.reset();
        renderer.reset();
        entry.runs[t].Reset();
        entry.triangles[t] = std::move(surface);
        entry.origin[t] = origin;
    }
    entry.owner = item.texture;
    entry.version = source.Version();
    entry.made = draws_;
    return true;
}

void SdlCanvas::Flush() {
    if (!vertices_.empty()) {
        ClearIfPending();
        queued_ = true;
        if (batch_texture_) {
            SDL_SetTextureBlendMode(batch_texture_, SDL_BLENDMODE_BLEND);
        }
        SDL_RenderGeometry(renderer_, batch_texture_, vertices_.data(),
                           static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
    }
    vertices_.clear();
    indices_.clear();
    batch_texture_ = nullptr;
}

SDL_Texture* SdlCanvas::Upload(const std::shared_ptr<Texture>& texture) {
    if (texture->Width() == 0 || texture->Height() == 0) {
        return nullptr;
    }
    Cached& entry = cache_[texture.get()];
    // An expired owner means a new texture reuses a dead one's address.
    if (!entry.texture || entry.owner.expired()) {
        entry.owner = texture;
        entry.texture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                              SDL_TEXTUREACCESS_STATIC, texture->Width(),
                                              texture->Height()));
        if (!entry.texture) {
            std::fprintf(stderr, "renderer: cannot create a %dx%d texture: %s\n", texture->Width(),
                         texture->Height(), SDL_GetError());
            cache_.erase(texture.get());
            return nullptr;
        }
        SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(entry.texture.get(), SDL_ScaleModeLinear);
        entry.version = texture->Version() + 1;  // forces the first upload
    }
    if (entry.version != texture->Version()) {
        SDL_UpdateTexture(entry.texture.get(), nullptr, texture->Data(), texture->Width() * 4);
        entry.version = texture->Version();
    }
    return entry.texture.get();
}

void SdlCanvas::DropDeadTextures() {
    std::erase_if(cache_, [](const auto& kv) { return kv.second.owner.expired(); });
    // Sizes seen during an animation are dropped soon after; a budget bounds the rest.
    constexpr uint64_t kKeepDraws = 8;
    constexpr size_t kBudgetBytes = size_t{96} << 20;
    size_t bytes = 0;
    std::erase_if(sized_, [&](const auto& kv) {
        const Sized& s = kv.second;
        const bool drop = s.owner.expired() || s.last_used + kKeepDraws < draws_;
        if (!drop) {
            bytes += static_cast<size_t>(kv.first.w) * static_cast<size_t>(kv.first.h) * 4;
        }
        return drop;
    });
    std::erase_if(turned_, [&](const auto& kv) {
        return kv.second.owner.expired() || kv.second.last_used + kKeepDraws < draws_;
    });
    if (bytes > kBudgetBytes) {
        std::erase_if(sized_, [&](const auto& kv) { return kv.second.last_used < draws_; });
    }
}

std::shared_ptr<Texture> SdlCanvas::ReadPixels(Vec2i size) {
    auto out = std::make_shared<Texture>(size.x, size.y);
    const int pitch = size.x * 4;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out->MutableData(),
                             pitch) != 0) {
        std::fprintf(stderr, "renderer: cannot read pixels back: %s\n", SDL_GetError());
        return nullptr;
    }
    // SDL hands the top row first; ours is the bottom one.
    std::vector<uint8_t> row(static_cast<size_t>(pitch));
    for (int y = 0; y < size.y / 2; ++y) {
        uint8_t* a = out->MutableData() + static_cast<size_t>(y) * pitch;
        uint8_t* b = out->MutableData() + static_cast<size_t>(size.y - 1 - y) * pitch;
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
    out->Apply();
    return out;
}

std::shared_ptr<Texture> SdlCanvas::RenderToTexture(const DrawList& list, Vec2i size) {
    if (size.x <= 0 || size.y <= 0) {
        return nullptr;
    }
    SdlTexturePtr target(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_TARGET, size.x, size.y));
    if (!target) {
        std::fprintf(stderr, "renderer: cannot create a %dx%d render target: %s\n", size.x, size.y,
                     SDL_GetError());
        return nullptr;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, target.get());
    Draw(list, size);
    auto out = ReadPixels(size);
    SDL_SetRenderTarget(renderer_, previous);
    return out;
}

}  // namespace engine

#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/gfx/draw_list.h"
#include "engine/gfx/texture.h"
#include "engine/platform/sdl/alpha_runs.h"
#include "engine/platform/sdl/covered_region.h"
#include "engine/platform/sdl/sdl_handles.h"

namespace engine {

// Draws DrawLists with one SDL_Renderer and reads pixels back. Textures are uploaded once per
// Version() and dropped when their last owner lets go. Not thread-safe: the renderer's thread.
//
// On SDL's software renderer an unrotated textured quad costs a scaled copy, a flipped copy and
// two surface allocations inside SDL every time it is drawn. Here those copies are made the same
// way once, kept per texture Version, source region and on-screen size, and the frame only
// blends them at their place: the same pixels for a fraction of the work. Drawing into the
// surface, it first walks the list backwards and leaves out what later opaque copies replace.
class SdlCanvas {
  public:
    // `surface`: the surface a software renderer draws into, when the caller owns it; copies
    // then go straight into it.
    explicit SdlCanvas(SDL_Renderer* renderer, SDL_Surface* surface = nullptr);

    // Draws into the current render target of `size` pixels. With `parts`, when drawing into
    // the caller's surface, only the pixels inside them are drawn and the rest keep theirs;
    // each part comes out as the whole frame would draw it.
    void Draw(const DrawList& list, Vec2i size, const std::vector<SDL_Rect>& parts = {});
    // The current render target read back, row 0 at the bottom.
    std::shared_ptr<Texture> ReadPixels(Vec2i size);
    // Draws into a target texture and reads it back; the current target is kept.
    std::shared_ptr<Texture> RenderToTexture(const DrawList& list, Vec2i size);

    size_t CachedTextureCount() const { return cache_.size(); }

  private:
    struct Cached {
        std::weak_ptr<Texture> owner;
        SdlTexturePtr texture;
        uint64_t version = 0;
    };

    // A texture region as the software renderer would put it on screen at one size and flip.
    struct SizedKey {
        const Texture* texture;
        int sx, sy, sw, sh;  // source region
        int w, h;            // size on screen
        int flip;            // SDL_RendererFlip
        bool operator==(const SizedKey&) const = default;
    };
    struct SizedKeyHash {
        size_t operator()(const SizedKey& k) const;
    };
    struct Sized {
        std::weak_ptr<Texture> owner;
        uint64_t version = 0;
        SdlSurfacePtr surface;  // the copy
        SdlTexturePtr texture;  // the copy for the renderer, made when first needed
        bool opaque = false;
        bool invisible = false;  // every alpha byte 0: blending it changes nothing
        AlphaRuns runs;          // of `surface`, once it is drawn in a later Draw than its making
        uint64_t made = 0;       // the Draw that made it
        uint64_t last_used = 0;
    };

    // A turned quad as SDL's triangle rasterizer fills it: per triangle, the texels it writes
    // (unmodulated) in a surface around the triangle, placed at `origin`.
    struct TurnedKey {
        const Texture* texture;
        int xy[10];  // the five vertices in whole pixels, as SDL truncates them
        int uv[10];  // their texel coordinates, likewise
        bool operator==(const TurnedKey&) const = default;
    };
    struct TurnedKeyHash {
        size_t operator()(const TurnedKey& k) const;
    };
    struct Turned {
        std::weak_ptr<Texture> owner;
        uint64_t version = 0;
        SdlSurfacePtr triangles[4];
        AlphaRuns runs[4];  // as Sized's
        uint64_t made = 0;
        SDL_Point origin[4];
        uint64_t last_used = 0;
    };

    // An unrotated copy into the surface as the backward walk found it. Every pixel of `hidden`
    // items is replaced later; the others with a copy draw only their `count` parts from
    // `first` on in pieces_.
    struct Planned {
        Sized* sized = nullptr;  // null: drawn the usual way
        bool hidden = false;
        uint32_t first = 0;
        uint32_t count = 0;
    };

    // An item's corners in target pixels, worked out once per Draw, and a rect holding every
    // pixel it may touch.
    struct Placed {
        SDL_FPoint corners[4];
        SDL_Rect reach;
    };

    void Place(const std::vector<DrawItem>& items, const View* view, Vec2i size);
    void DrawPart(const DrawList& list, Vec2i size);
    // Outside this part: nothing of it to draw.
    bool Outside(const Placed& placed) const;
    void PlanItems(const std::vector<DrawItem>& items, const Placed* placed, Vec2i size,
                   Planned* plans);
    void DrawItems(const std::vector<DrawItem>& items, const Placed* placed, Vec2i size,
                   const Planned* plans);
    bool CopyAxisAligned(const DrawItem& item, const SDL_FPoint corners[4], Vec2i size,
                         const Planned* plan);
    bool CopySized(const DrawItem& item, const SDL_Rect& rect, int flip, Vec2i size,
                   const Planned* plan);
    Sized* MakeSized(const DrawItem& item, const SizedKey& key);
    // `part` of a copy placed at `rect`; `part` inside both the copy and the surface.
    void BlitDirect(Sized& sized, const SDL_Rect& rect, const SDL_Rect& part, SDL_Color color);
    // A kept copy's runs, worked out the first time it is drawn again: a copy drawn in one frame
    // only (a size passed in an animation, a sprite turning) is not worth the pass. Null till
    // then.
    const AlphaRuns* KeptRuns(AlphaRuns& runs, const SDL_Surface& surface, uint64_t made) const;
    bool CoversTarget(const SDL_Rect& rect) const;
    void ClearIfPending();
    void LandQueued();
    // `part` of a copy placed at `at`, blended (or copied, or left out) run by run; `part`
    // inside both the copy and the surface. `modulated`: with SDL's generic arithmetic.
    // Without runs each row is one of `whole`.
    void BlendRuns(const SDL_Surface& from, const AlphaRuns* runs, AlphaRuns::Kind whole,
                   SDL_Point at, const SDL_Rect& part, SDL_Color color, bool modulated);
    bool DrawTurned(const DrawItem& item, const SDL_FPoint corners[4], Vec2i size);
    // A solid quad straight into the surface, as SDL's triangles would fill it.
    bool FillSolid(const DrawItem& item, const SDL_FPoint corners[4]);
    bool MakeTurned(const DrawItem& item, const SDL_Vertex vertices[5], Turned& entry);
    void AddQuad(const DrawItem& item, const SDL_FPoint corners[4], SDL_Texture* texture);
    void Flush();
    SDL_Texture* Upload(const std::shared_ptr<Texture>& texture);
    void DropDeadTextures();

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;
    bool software_ = false;
    bool direct_ = false;         // this Draw writes into surface_
    SDL_Rect clip_{};             // what this part of a Draw may change in surface_
    bool clipped_ = false;        // clip_ is less than the whole target
    bool queued_ = false;         // the renderer may hold commands not yet run
    bool clear_pending_ = false;  // the clear waits for the first item that does not cover all
    SDL_Color clear_{};
    std::unordered_map<const Texture*, Cached> cache_;
    std::unordered_map<SizedKey, Sized, SizedKeyHash> sized_;
    std::unordered_map<TurnedKey, Turned, TurnedKeyHash> turned_;
    uint64_t draws_ = 0;
    // Consecutive quads with one texture go out in one batch.
    SDL_Texture* batch_texture_ = nullptr;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Uint32> scratch_;
    // The backward walk's findings for world then overlay items (their copies stay in sized_
    // until DropDeadTextures), the parts they draw, and the pixels that opaque copies replace:
    // during the walk those after the item at hand, after it all of them, which the clear skips.
    bool planned_ = false;        // this Draw made them
    std::vector<Placed> placed_;  // world then overlay items
    std::vector<Planned> plans_;
    std::vector<SDL_Rect> pieces_;
    CoveredRegion covered_;
    std::vector<SDL_Rect> clear_parts_;
};

}  // namespace engine

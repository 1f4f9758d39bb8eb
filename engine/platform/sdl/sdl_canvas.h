#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/gfx/draw_list.h"
#include "engine/gfx/texture.h"
#include "engine/platform/sdl/sdl_handles.h"

namespace engine {

// Draws DrawLists with one SDL_Renderer and reads pixels back. Textures are uploaded once per
// Version() and dropped when their last owner lets go. Not thread-safe: the renderer's thread.
class SdlCanvas {
  public:
    explicit SdlCanvas(SDL_Renderer* renderer) : renderer_(renderer) {}

    // Draws into the current render target of `size` pixels.
    void Draw(const DrawList& list, Vec2i size);
    // The current render target read back, row 0 at the bottom.
    std::shared_ptr<Texture> ReadPixels(Vec2i size);
    // Draws into a fresh target texture and reads it back; the current target is kept.
    std::shared_ptr<Texture> RenderToTexture(const DrawList& list, Vec2i size);

    size_t CachedTextureCount() const { return cache_.size(); }

  private:
    struct Cached {
        std::weak_ptr<Texture> owner;
        SdlTexturePtr texture;
        uint64_t version = 0;
    };

    template <typename ToPixels>
    void DrawItems(const std::vector<DrawItem>& items, ToPixels to_pixels);
    bool CopyAxisAligned(const DrawItem& item, const SDL_FPoint corners[4], SDL_Texture* texture);
    void AddQuad(const DrawItem& item, const SDL_FPoint corners[4], SDL_Texture* texture);
    void Flush();
    SDL_Texture* Upload(const std::shared_ptr<Texture>& texture);
    void DropDeadTextures();

    SDL_Renderer* renderer_;
    std::unordered_map<const Texture*, Cached> cache_;
    // Consecutive quads with one texture go out in one batch.
    SDL_Texture* batch_texture_ = nullptr;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine

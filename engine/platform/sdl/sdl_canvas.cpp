#include "engine/platform/sdl/sdl_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/gfx/view_math.h"

namespace engine {

namespace {

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

SDL_Color ToSdl(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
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

}  // namespace

void SdlCanvas::Draw(const DrawList& list, Vec2i size) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    const SDL_Color clear = ToSdl(list.clear);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
    DrawItems(list.world, [&](Vec2 p) { return WorldToScreen(list.view, size, p); });
    DrawItems(list.overlay, [](Vec2 p) { return p; });
    Flush();
    DropDeadTextures();
}

template <typename ToPixels>
void SdlCanvas::DrawItems(const std::vector<DrawItem>& items, ToPixels to_pixels) {
    for (const DrawItem& item : items) {
        SDL_Texture* texture = nullptr;
        if (item.texture) {
            texture = Upload(item.texture);
            if (!texture) {
                continue;  // empty or failed upload: nothing sensible to draw
            }
        }
        SDL_FPoint corners[4];
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = to_pixels(item.corners[i]);
            corners[i] = {p.x, p.y};
        }
        if (texture && CopyAxisAligned(item, corners, texture)) {
            continue;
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
bool SdlCanvas::CopyAxisAligned(const DrawItem& item, const SDL_FPoint c[4], SDL_Texture* texture) {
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
    Flush();
    const SDL_Rect src{item.src.x, item.src.y, item.src.w, item.src.h};
    const SDL_FRect dst{std::min(bl.x, br.x), std::min(bl.y, tl.y), std::abs(br.x - bl.x),
                        std::abs(bl.y - tl.y)};
    // SDL's row 0 is our bottom row, so an upright quad (bottom below top) is a vertical flip.
    int flip = SDL_FLIP_NONE;
    if ((br.x < bl.x) != item.flip_x) {
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if ((bl.y > tl.y) != item.flip_y) {
        flip |= SDL_FLIP_VERTICAL;
    }
    const SDL_Color color = ToSdl(item.color);
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    SDL_RenderCopyExF(renderer_, texture, &src, &dst, 0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
    return true;
}

void SdlCanvas::AddQuad(const DrawItem& item, const SDL_FPoint corners[4], SDL_Texture* texture) {
    SDL_FPoint uv[4] = {};
    if (texture) {
        TexCoords(item, uv);
    }
    const SDL_Color color = ToSdl(item.color);
    const int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < 4; ++i) {
        vertices_.push_back({corners[i], color, uv[i]});
    }
    // Four triangles around the centre: SDL's software renderer takes two triangles that form
    // an upright rectangle for a plain blit and loses a quarter-turned texture's rotation.
    const SDL_FPoint centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    const SDL_FPoint uv_centre{(uv[0].x + uv[2].x) / 2, (uv[0].y + uv[2].y) / 2};
    vertices_.push_back({centre, color, uv_centre});
    for (int i = 0; i < 4; ++i) {
        indices_.push_back(base + i);
        indices_.push_back(base + (i + 1) % 4);
        indices_.push_back(base + 4);
    }
}

void SdlCanvas::Flush() {
    if (!vertices_.empty()) {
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

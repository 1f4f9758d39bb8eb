#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/color.h"

namespace engine {

// RGBA8 pixels in rows from the bottom up: pixel (0, 0) is the bottom-left corner, the same
// orientation as the world. Edits through SetPixel/Fill/MutableData are seen by renderers only
// after Apply(), which bumps Version() so each renderer re-uploads once.
// Always held as std::shared_ptr<Texture>; renderers cache by that identity.
class Texture {
  public:
    // All pixels transparent black. Negative sizes count as 0.
    Texture(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Vec2i Size() const { return {width_, height_}; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Outside the texture: GetPixel returns Color::Clear(), SetPixel does nothing.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    void Fill(Color c);
    // Copies `region` of `src` (clipped to both textures) with its lower-left corner at `dst`.
    void CopyRegion(const Texture& src, RectI region, Vec2i dst);
    // A new texture holding `region`, clipped to this texture.
    std::shared_ptr<Texture> Crop(RectI region) const;

    // Commits the pixel edits.
    void Apply() { ++version_; }
    uint64_t Version() const { return version_; }
    // Every alpha byte is 255 (true for an empty texture). Worked out once per Version().
    bool IsOpaque() const;

    // Width * Height * 4 bytes, r g b a, row 0 = bottom.
    const uint8_t* Data() const { return pixels_.data(); }
    uint8_t* MutableData() { return pixels_.data(); }
    size_t ByteSize() const { return pixels_.size(); }

    // PNG stores the top row first; these convert so that an encoded image looks upright.
    std::vector<uint8_t> EncodePng() const;
    // The same without the alpha channel (24-bit RGB).
    std::vector<uint8_t> EncodePngRgb() const;
    // Writes a temporary file beside `path` and renames it over `path`.
    bool WritePng(const std::string& path, std::string* error) const;
    static std::shared_ptr<Texture> DecodePng(const std::vector<uint8_t>& bytes,
                                              std::string* error);
    static std::shared_ptr<Texture> LoadPng(const std::string& path, std::string* error);

  private:
    size_t Offset(int x, int y) const {
        return (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    }

    int width_ = 0;
    int height_ = 0;
    uint64_t version_ = 0;
    std::vector<uint8_t> pixels_;
    mutable uint64_t opaque_version_ = ~uint64_t{0};
    mutable bool opaque_ = false;
};

}  // namespace engine

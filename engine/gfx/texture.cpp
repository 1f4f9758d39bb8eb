/*
 * Holds the pixel access, copying and cropping of Texture. Single pixels are bounds-checked, while
 * copies go through Clip, which cuts the request to what both textures hold before memory is
 * touched. Edits leave the version alone until Apply(), and Crop calls it on its own result.
 */
#include "engine/gfx/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

uint8_t ToByte(float v) {
    // Rounds to the nearest byte: 0.5 gives 127.5, stored as 128.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Intersects `region` placed at `dst` with both the source and the destination bounds.
struct Span {
    int sx, sy, dx, dy, w, h;
};

Span Clip(RectI region, Vec2i src_size, Vec2i dst, Vec2i dst_size) {
    Span s{region.x, region.y, dst.x, dst.y, region.w, region.h};
    // The amount hanging over the low edge of either texture is skipped in both, so the remaining
    // texels keep their places. A region at x = -2, 5 wide, placed at 1 becomes source 0,
    // destination 3, width 3.
    int lo_x = std::max({0, -s.sx, -s.dx});
    int lo_y = std::max({0, -s.sy, -s.dy});
    s.sx += lo_x, s.dx += lo_x, s.w -= lo_x;
    s.sy += lo_y, s.dy += lo_y, s.h -= lo_y;
    s.w = std::min({s.w, src_size.x - s.sx, dst_size.x - s.dx});
    s.h = std::min({s.h, src_size.y - s.sy, dst_size.y - s.dy});
    // Without an overlap the size comes out negative; 0 makes it an empty copy.
    s.w = std::max(s.w, 0);
    s.h = std::max(s.h, 0);
    return s;
}

}  // namespace

Texture::Texture(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

Color Texture::GetPixel(int x, int y) const {
    if (!Contains(x, y)) {
        return Color::Clear();
    }
    const uint8_t* p = &pixels_[Offset(x, y)];
    return Color::FromRgba8(p[0], p[1], p[2], p[3]);
}

void Texture::SetPixel(int x, int y, Color c) {
    if (!Contains(x, y)) {
        return;
    }
    uint8_t* p = &pixels_[Offset(x, y)];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

bool Texture::IsOpaque() const {
    // The cached answer holds until Apply() changes the version, so an edit not yet applied is not
    // noticed. The starting value differs from version 0, which makes the first call scan.
    if (opaque_version_ != version_) {
        bool opaque = true;
        for (size_t i = 3; i < pixels_.size() && opaque; i += 4) {
            opaque = pixels_[i] == 255;
        }
        opaque_ = opaque;
        opaque_version_ = version_;
    }
    return opaque_;
}

void Texture::Fill(Color c) {
    const uint8_t rgba[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        std::memcpy(&pixels_[i], rgba, 4);
    }
}

void Texture::CopyRegion(const Texture& src, RectI region, Vec2i dst) {
    Span s = Clip(region, src.Size(), dst, Size());
    for (int row = 0; row < s.h; ++row) {
        // memmove, because `src` may be this same texture and the two spans of a row may overlap.
        std::memmove(&pixels_[Offset(s.dx, s.dy + row)], &src.pixels_[src.Offset(s.sx, s.sy + row)],
                     static_cast<size_t>(s.w) * 4);
    }
}

std::shared_ptr<Texture> Texture::Crop(RectI region) const {
    // Using the region's own corner as the destination makes the second bounds test repeat the
    // first. Cropping {-3, 0, 10, 4} from a texture 20 wide gives a width of 7.
    Span s = Clip(region, Size(), {region.x, region.y}, Size());
    auto out = std::make_shared<Texture>(s.w, s.h);
    out->CopyRegion(*this, {s.sx, s.sy, s.w, s.h}, {0, 0});
    out->Apply();
    return out;
}

}  // namespace engine

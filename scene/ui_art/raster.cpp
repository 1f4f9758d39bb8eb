#include "scene/ui_art/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace UiArt {

Raster::Raster(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), engine::Color::Clear()) {}

// Rounded-rect shapes row by row. With qx = |x - centre| - half width (and qy likewise), every
// pixel of a row with qx <= min(0, deep) gets the same coverage: where qy is at least that
// bound the row's qy alone decides the distance, and where it is below, the distance is at
// most deep - radius, which `deep` is chosen to make a coverage of all or nothing. Those
// pixels form one run about the centre, the same in every row: its coverage is measured once
// per row, a run covered by nothing is skipped and an opaque full one is a plain fill. Only
// the ends of each row are measured pixel by pixel. `shape` maps the rounded-rect distance to
// the shape's, `colour` gives a row's colour.
template <typename Shape, typename RowColour>
void Raster::FillRoundedRows(engine::Rect r, float radius, float deep, engine::Rect bounds,
                             Shape shape, RowColour colour) {
    const PixelSpan span = Span(bounds);
    const float cx = r.x + r.w * 0.5f;
    const float hx = r.w * 0.5f - radius;
    const float bound = std::min(0.0f, deep);
    const auto centre = [&](int x) {
        return std::abs(static_cast<float>(x) + 0.5f - cx) - hx <= bound;
    };
    int first = span.x0;
    while (first < span.x1 && !centre(first)) {
        ++first;
    }
    int last = span.x1 - 1;
    while (last >= first && !centre(last)) {
        --last;
    }
    for (int y = span.y0; y < span.y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        const engine::Color c = colour(py);
        const auto cover = [&](int x) {
            const float d = RoundedRectDistance(r, radius, static_cast<float>(x) + 0.5f, py);
            return std::clamp(0.5f - shape(d), 0.0f, 1.0f);
        };
        for (int x = span.x0; x < first; ++x) {
            Blend(x, y, c, cover(x));
        }
        for (int x = last + 1; x < span.x1; ++x) {
            Blend(x, y, c, cover(x));
        }
        if (first <= last) {
            BlendRun(y, first, last + 1, c, cover(first));
        }
    }
}

void Raster::BlendRun(int y, int x0, int x1, engine::Color c, float cover) {
    if (cover <= 0) {
        return;
    }
    engine::Color* row = &pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_)];
    if (cover >= 1.0f && c.a == 1.0f) {
        std::fill(row + x0, row + x1, engine::Color{c.r, c.g, c.b, 1.0f});
        return;
    }
    // A pixel like the last one blended becomes what that one became.
    engine::Color from{}, to{};
    bool blended = false;
    for (int x = x0; x < x1; ++x) {
        if (blended && std::memcmp(&row[x], &from, sizeof(engine::Color)) == 0) {
            row[x] = to;
            continue;
        }
        from = row[x];
        Blend(x, y, c, cover);
        to = row[x];
        blended = true;
    }
}

void Raster::FillRoundedRect(engine::Rect r, float radius, engine::Color c) {
    // A distance of -1 or less covers the pixel fully.
    FillRoundedRows(
        r, radius, radius - 1, r, [](float d) { return d; }, [&](float) { return c; });
}

void Raster::FillRoundedRectGradient(engine::Rect r, float radius, engine::Color top,
                                     engine::Color bottom) {
    // Whole pixels around the rect, as this fill has always taken them.
    const int y1 = static_cast<int>(std::ceil(r.y + r.h));
    const int x1 = static_cast<int>(std::ceil(r.x + r.w));
    FillRoundedRows(
        r, radius, radius - 1,
        {static_cast<float>(static_cast<int>(r.x)), static_cast<float>(static_cast<int>(r.y)),
         static_cast<float>(x1 - static_cast<int>(r.x)),
         static_cast<float>(y1 - static_cast<int>(r.y))},
        [](float d) { return d; },
        [&](float py) {
            const float t = std::clamp((py - r.y) / r.h, 0.0f, 1.0f);
            return engine::Color{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                                 top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
        });
}

void Raster::FillCircle(engine::Vec2 centre, float radius, engine::Color c) {
    FillShape([&](float x, float y) { return std::hypot(x - centre.x, y - centre.y) - radius; }, c,
              {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius});
}

namespace {

float SegmentDistance(engine::Vec2 p, engine::Vec2 a, engine::Vec2 b) {
    const float vx = b.x - a.x;
    const float vy = b.y - a.y;
    const float len2 = vx * vx + vy * vy;
    float t = len2 > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + vx * t), p.y - (a.y + vy * t));
}

}  // namespace

void Raster::FillPolygon(const std::vector<engine::Vec2>& points, engine::Color c) {
    if (points.size() < 3) {
        return;
    }
    float minx = points[0].x, maxx = points[0].x, miny = points[0].y, maxy = points[0].y;
    for (const engine::Vec2& p : points) {
        minx = std::min(minx, p.x);
        maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y);
        maxy = std::max(maxy, p.y);
    }
    // The coverage is clamp(0.5 - signed distance): only edges closer than one pixel can give
    // a fraction, so each row measures just the edges within a pixel of it (and of the pixel
    // across), and takes the even-odd crossings once. The result is the same as measuring every
    // edge at every pixel.
    const PixelSpan span = Span({minx, miny, maxx - minx, maxy - miny});
    struct Edge {
        engine::Vec2 a, b;
    };
    std::vector<float> crossings;
    std::vector<Edge> near;
    for (int y = span.y0; y < span.y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        crossings.clear();
        near.clear();
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const engine::Vec2 a = points[i];
            const engine::Vec2 b = points[j];
            if ((a.y > py) != (b.y > py)) {
                crossings.push_back((b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x);
            }
            if (py > std::min(a.y, b.y) - 1 && py < std::max(a.y, b.y) + 1) {
                near.push_back({a, b});
            }
        }
        for (int x = span.x0; x < span.x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            bool inside = false;
            for (float cross : crossings) {
                inside ^= px < cross;
            }
            float best = 1e9f;
            for (const Edge& e : near) {
                if (px > std::min(e.a.x, e.b.x) - 1 && px < std::max(e.a.x, e.b.x) + 1) {
                    best = std::min(best, SegmentDistance({px, py}, e.a, e.b));
                }
            }
            const float d = inside ? -best : best;
            Blend(x, y, c, std::clamp(0.5f - d, 0.0f, 1.0f));
        }
    }
}

void Raster::StrokeLine(engine::Vec2 a, engine::Vec2 b, float thickness, engine::Color c) {
    const float h = thickness * 0.5f;
    FillShape(
        [&](float x, float y) {
            return SegmentDistance({x, y}, a, b) - h;
        },
        c,
        {std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::abs(b.x - a.x) + thickness,
         std::abs(b.y - a.y) + thickness});
}

void Raster::StrokeRoundedRect(engine::Rect r, float radius, float thickness, engine::Color c) {
    // A distance of -thickness - 1 or less is inside the frame: not covered.
    FillRoundedRows(
        r, radius, radius - thickness - 1, r, [&](float d) { return std::max(d, -d - thickness); },
        [&](float) { return c; });
}

namespace {

// Texture::SetPixel's rounding (std::lround of the clamped value times 255) without the libm
// call: the fraction of a value in [0, 255] is exact, so comparing it with one half rounds
// half away from zero just as lround does. NaN becomes 0, as lround's result cast does.
// Four channels at once where SSE2 is there: maxps gives 0 for NaN, as the test below does.
void ToBytes(const engine::Color& c, uint8_t* out) {
#ifdef __SSE2__
    __m128 v = _mm_set_ps(c.a, c.b, c.g, c.r);
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128 scaled = _mm_mul_ps(v, _mm_set1_ps(255.0f));
    const __m128i whole = _mm_cvttps_epi32(scaled);
    const __m128 fraction = _mm_sub_ps(scaled, _mm_cvtepi32_ps(whole));
    const __m128i up = _mm_castps_si128(_mm_cmpge_ps(fraction, _mm_set1_ps(0.5f)));
    const __m128i rounded = _mm_sub_epi32(whole, up);
    const __m128i words = _mm_packs_epi32(rounded, rounded);
    const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(out, &bytes, 4);
#else
    const float channels[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i) {
        const float v = channels[i];
        const float scaled = (v >= 0.0f ? std::min(v, 1.0f) : 0.0f) * 255.0f;
        const int whole = static_cast<int>(scaled);
        out[i] = static_cast<uint8_t>(whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0));
    }
#endif
}

}  // namespace

std::shared_ptr<engine::Texture> Raster::ToTexture() const {
    auto texture = std::make_shared<engine::Texture>(width_, height_);
    uint8_t* out = texture->MutableData();
    for (int y = 0; y < height_; ++y) {
        // Texture rows run from the bottom up.
        uint8_t* row = out + static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(width_) * 4;
        const engine::Color* in = &pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_)];
        for (int x = 0; x < width_; ++x) {
            ToBytes(in[x], row + 4 * x);
        }
    }
    texture->Apply();
    return texture;
}

}  // namespace UiArt

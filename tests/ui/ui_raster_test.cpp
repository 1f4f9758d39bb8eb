// The screens' painter: the row-by-row fills against the plain definition (the shape's distance
// measured at every pixel), on the shapes the art uses and on random ones.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "scene/ui_art/raster.h"

namespace {

using engine::Color;
using engine::Vec2;

// Takes the nearest point of the segment by projecting p onto the line and clamping t to 0..1, so
// past an end the distance is to that end point. With a = (0, 0), b = (10, 0) and p = (13, 4), t
// is 1.3, clamped to 1, and the result is hypot(3, 4) = 5.
float PlainSegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const float vx = b.x - a.x;
    const float vy = b.y - a.y;
    const float len2 = vx * vx + vy * vy;
    // A segment whose ends coincide has no direction; t = 0 avoids dividing by zero and gives the
    // distance to a. Repeated points in the shapes below do reach this.
    float t = len2 > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + vx * t), p.y - (a.y + vy * t));
}

// Reads points[0] unchecked, so the list must not be empty. The bounding box found here becomes
// the bounds of the fill, and the lambda gives a signed distance: negative inside, positive
// outside.
void PlainPolygon(UiArt::Raster& r, const std::vector<Vec2>& points, Color c) {
    float minx = points[0].x, maxx = points[0].x, miny = points[0].y, maxy = points[0].y;
    for (const Vec2& p : points) {
        minx = std::min(minx, p.x);
        maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y);
        maxy = std::max(maxy, p.y);
    }
    r.FillShape(
        [&](float x, float y) {
            bool inside = false;
            float best = 1e9f;
            // j trails i by one and starts at the last point, so the closing edge is measured as
            // well.
            for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                const Vec2 a = points[i];
                const Vec2 b = points[j];
                // Even-odd test: each edge crossed to the right of the sample flips the answer.
                // The first half is true only when the ends lie on different sides of y, so b.y -
                // a.y is not zero in the division and horizontal edges are skipped. For the roof
                // (60, 118), (74, 103), (88, 118) at (74.5, 110.5) the slopes cross at x = 67 and
                // x = 81; only 81 is to the right, so the sample is inside.
                if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
                    inside = !inside;
                }
                best = std::min(best, PlainSegmentDistance({x, y}, a, b));
            }
            return inside ? -best : best;
        },
        c, {minx, miny, maxx - minx, maxy - miny});
}

// A translucent circle beneath the shapes, so that blending is compared over painted and untouched
// pixels alike. Both rasters must get it before anything else is drawn.
void Underlay(UiArt::Raster& r) {
    const auto w = static_cast<float>(r.Width());
    const auto h = static_cast<float>(r.Height());
    r.FillCircle({w * 0.3f, h * 0.4f}, w * 0.25f, {0.2f, 0.5f, 0.8f, 0.6f});
}

// The size is taken from the first raster, so both must be equally large. A failed ASSERT leaves
// only this helper: the first differing byte is reported and the caller goes on with its next
// case. In a picture 100 wide, byte 1030 is reported as pixel 57,2 channel 2.
void ExpectSamePixels(const UiArt::Raster& fast, const UiArt::Raster& plain, int case_id) {
    const int w = fast.Width();
    const int h = fast.Height();
    const auto a = fast.ToTexture();
    const auto b = plain.ToTexture();
    const uint8_t* pa = a->Data();
    const uint8_t* pb = b->Data();
    for (int i = 0; i < w * h * 4; ++i) {
        ASSERT_EQ(pa[i], pb[i]) << "case " << case_id << ", pixel " << (i / 4) % w << ","
                                << (i / 4) / w << " channel " << i % 4;
    }
}

// Paints the same background and polygons both ways; every byte must agree.
void ExpectSameFill(int w, int h, const std::vector<std::vector<Vec2>>& shapes, int case_id) {
    UiArt::Raster fast(w, h);
    UiArt::Raster plain(w, h);
    Underlay(fast);
    Underlay(plain);
    // Shapes take these in turn: the first is opaque, the second is blended over it, so the order
    // of the shapes matters to the result.
    const Color colours[] = {{0.1f, 0.13f, 0.22f, 1}, {0.9f, 0.4f, 0.1f, 0.55f}};
    for (size_t s = 0; s < shapes.size(); ++s) {
        fast.FillPolygon(shapes[s], colours[s % 2]);
        PlainPolygon(plain, shapes[s], colours[s % 2]);
    }
    ExpectSamePixels(fast, plain, case_id);
}

TEST(UiRaster, PolygonFillMatchesEveryEdgeAtEveryPixel) {
    // The hills of the menu, a roof and a crown: long, flat and pointed edges.
    std::vector<Vec2> hill{{0, 200}, {0, 85}};
    // The first step gives (0, 85) again, since both sines are 0 there, so the hill also holds an
    // edge of no length.
    for (int x = 0; x <= 400; x += 20) {
        const auto fx = static_cast<float>(x);
        hill.push_back({fx, 85 + 25 * std::sin(fx / 105) + 12 * std::sin(fx / 38)});
    }
    hill.push_back({400, 200});
    ExpectSameFill(400, 200, {hill, {{60, 118}, {74, 103}, {88, 118}}}, 0);
    ExpectSameFill(64, 64,
                   {{{6.4f, 49.9f},
                     {2.6f, 19.2f},
                     {19.2f, 33.3f},
                     {32, 11.5f},
                     {44.8f, 33.3f},
                     {61.4f, 19.2f},
                     {57.6f, 49.9f}}},
                   1);
    // Random polygons, convex or not, self-crossing, partly outside, with points on pixel
    // centres and edges, degenerate ones among them.
    std::mt19937 rng(20261223);
    // Reaches 8 pixels past each side of the 64 x 64 picture. The generator's fixed seed repeats
    // the same shapes on each run, so a reported case number can be found again.
    std::uniform_real_distribution<float> coord(-8, 72);
    std::uniform_int_distribution<int> count(3, 9);
    std::uniform_int_distribution<int> snap(0, 3);
    for (int k = 2; k < 200; ++k) {
        std::vector<std::vector<Vec2>> shapes(2);
        for (auto& shape : shapes) {
            const int n = count(rng);
            for (int i = 0; i < n; ++i) {
                Vec2 p{coord(rng), coord(rng)};
                // One point in four is snapped: x to the middle of a pixel column, y to the line
                // between two rows. (10.7, 20.2) becomes (11.5, 20), where ties in the crossing
                // test are likeliest.
                if (snap(rng) == 0) {
                    p = {std::round(p.x) + 0.5f, std::round(p.y)};
                }
                shape.push_back(p);
            }
            // Eleven of the cases, 17 to 187, end both shapes with a doubled point.
            if (k % 17 == 0) {
                shape.push_back(shape.back());
            }
        }
        ExpectSameFill(64, 64, shapes, k);
    }
}

TEST(UiRaster, RoundedRectFillsMatchTheirDistanceAtEveryPixel) {
    // Rects the cards and buttons use, then random ones: fractional places, no radius, a
    // radius past half the size, thin and thick frames, partly outside the picture.
    struct Box {
        engine::Rect r;
        float radius;
        // Measured inwards from the outline. It may exceed half the rect, as in the last fixed box
        // (12 on a height of 10), and then the frame has no hollow.
        float thickness;
    };
    std::vector<Box> boxes = {{{6, 14, 88, 34}, 36, 6},
                              {{4, 4, 92, 46}, 12, 2},
                              {{0, 0, 100, 60}, 0, 1},
                              {{30.25f, 10.5f, 40.5f, 20.75f}, 25, 3.5f},
                              {{10.5f, 5.25f, 60, 40}, 0.5f, 0.25f},
                              {{-3, -2, 50.5f, 30}, 0.99f, 1},
                              {{20, 20, 30, 10}, 8, 12}};
    std::mt19937 rng(1223);
    std::uniform_real_distribution<float> place(-10, 90);
    std::uniform_real_distribution<float> size(0.5f, 70);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int k = 0; k < 150; ++k) {
        const engine::Rect r{place(rng), place(rng) * 0.6f, size(rng), size(rng) * 0.7f};
        // The radius goes up to 0.7 of the shorter side, past the half at which corners meet; the
        // thickness runs from 0.5 to 8.5.
        boxes.push_back({r, unit(rng) * std::min(r.w, r.h) * 0.7f, 0.5f + unit(rng) * 8});
    }
    const Color translucent{0.9f, 0.4f, 0.1f, 0.55f};
    const Color opaque{0.45f, 0.30f, 0.16f, 1};
    for (size_t k = 0; k < boxes.size(); ++k) {
        const Box& b = boxes[k];
        const auto rounded = [&](float x, float y) {
            return UiArt::RoundedRectDistance(b.r, b.radius, x, y);
        };
        UiArt::Raster fast(100, 60);
        UiArt::Raster plain(100, 60);
        Underlay(fast);
        Underlay(plain);
        // Fill and frame swap colours from box to box, so each box paints one opaque and one
        // translucent shape.
        const Color fill = k % 2 == 0 ? opaque : translucent;
        fast.FillRoundedRect(b.r, b.radius, fill);
        plain.FillShape(rounded, fill, b.r);
        fast.StrokeRoundedRect(b.r, b.radius, b.thickness, k % 2 == 0 ? translucent : opaque);
        plain.FillShape(
            [&](float x, float y) {
                const float d = rounded(x, y);
                // Cuts the inside out of the shape. With thickness 6, d = -1 gives -1 (on the
                // frame), d = -8 gives 2 (in the hollow) and d = 1 gives 1 (outside).
                return std::max(d, -d - b.thickness);
            },
            k % 2 == 0 ? translucent : opaque, b.r);
        // The gradient, one row at a time: a row's colour where the shape is, nothing
        // elsewhere (bounds in whole pixels, as the fill takes them for a rect inside).
        if (b.r.x >= 0 && b.r.y >= 0) {
            const Color top{0.2f, 0.7f, 0.3f, 0.8f};
            const Color bottom = k % 2 == 0 ? opaque : translucent;
            fast.FillRoundedRectGradient(b.r, b.radius, top, bottom);
            for (int y = 0; y < 60; ++y) {
                const float py = static_cast<float>(y) + 0.5f;
                // The colour is taken at the middle of the row and clamped for rows outside the
                // rect. For y = 14 and h = 34, row 14 has t = 0.5 / 34, about 0.015. The heights
                // here are never zero.
                const float t = std::clamp((py - b.r.y) / b.r.h, 0.0f, 1.0f);
                const Color c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                              top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
                // The exact comparison of floats relies on samples at row centres; such halves are
                // exact at this size. Other rows get a huge distance and stay unpainted.
                plain.FillShape([&](float x, float yy) { return yy == py ? rounded(x, yy) : 1e9f; },
                                c, b.r);
            }
        }
        ExpectSamePixels(fast, plain, static_cast<int>(k));
    }
}

TEST(UiRaster, PixelsConvertToBytesAsTheTextureRoundsThem) {
    // Whole and half steps of 1/255 and their neighbours, past both ends, infinities and NaN.
    std::vector<float> values = {-1, -0.0f, 2, INFINITY, -INFINITY, NAN, 1e-30f, 0.99999994f};
    for (int k = 0; k <= 255; ++k) {
        // The half steps are where rounding moves from one byte to the next, so the neighbouring
        // floats on either side show a wrong tie or a lost bit.
        for (float v : {k / 255.0f, (k + 0.5f) / 255.0f}) {
            values.push_back(v);
            values.push_back(std::nextafter(v, -1.0f));
            values.push_back(std::nextafter(v, 2.0f));
        }
    }
    const int w = static_cast<int>(values.size());
    UiArt::Raster raster(w, 1);
    engine::Texture expected(w, 1);
    for (int x = 0; x < w; ++x) {
        const float v = values[static_cast<size_t>(x)];
        // An opaque colour replaces the pixel: its channels arrive as they are.
        const Color c{v, 1 - v, v * 0.5f, 1};
        // The shape is inside everywhere, so only the bounds limit the paint. The check relies on
        // an empty rect at x + 1 still reaching pixel x while leaving earlier pixels alone; going
        // left to right lets later values replace whatever spills over to the right.
        raster.FillShape([](float, float) { return -1.0f; }, c,
                         {static_cast<float>(x) + 1, 0, 0, 0});
        expected.SetPixel(x, 0, c);
    }
    const auto texture = raster.ToTexture();
    for (int x = 0; x < w; ++x) {
        for (int ch = 0; ch < 4; ++ch) {
            ASSERT_EQ(texture->Data()[4 * x + ch], expected.Data()[4 * x + ch])
                << "value " << values[static_cast<size_t>(x)] << " channel " << ch;
        }
    }
}

}  // namespace

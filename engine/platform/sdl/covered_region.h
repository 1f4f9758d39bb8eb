#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

// A set of pixels made of rectangles: horizontal bands, sorted and disjoint, each holding its
// covered columns as sorted spans that neither overlap nor touch. Two bands that touch hold
// different spans, so a grid of tiles on whole pixels becomes a few bands of one span each.
// Bands are kept between uses with their spans' storage, so that a frame allocates nothing.
class CoveredRegion {
  public:
    void Clear() { count_ = 0; }
    bool Empty() const { return count_ == 0; }

    // Adds the pixels of `r`. Past a bound on bands and spans the rectangle, or a part of it,
    // is left out, so that no list costs much: the set may hold fewer pixels than were added,
    // never more.
    void Add(const SDL_Rect& r) {
        if (r.w <= 0 || r.h <= 0 || count_ > kMaxBands) {
            return;
        }
        const int y1 = r.y + r.h;
        Split(r.y);
        Split(y1);
        size_t i = FirstEndingAfter(r.y);
        const size_t first = i;
        for (int y = r.y; y < y1;) {
            if (i == count_ || bands_[i].y0 >= y1) {
                Insert(i, y, y1, r);
                ++i;
                break;
            }
            if (bands_[i].y0 > y) {
                Insert(i, y, bands_[i].y0, r);
                ++i;
            }
            if (bands_[i].spans.size() < kMaxSpans) {
                AddSpan(bands_[i].spans, r.x, r.x + r.w);
            }
            y = bands_[i].y1;
            ++i;
        }
        // Equal neighbours merge, from the band above the rectangle to the one below it.
        size_t k = first > 0 ? first - 1 : 0;
        size_t last = std::min(i, count_ - 1);
        while (k < last) {
            if (bands_[k].y1 == bands_[k + 1].y0 && SameSpans(bands_[k], bands_[k + 1])) {
                bands_[k].y1 = bands_[k + 1].y1;
                Remove(k + 1);
                --last;
            } else {
                ++k;
            }
        }
    }

    // Whether every pixel of `r` (not empty) is in the set.
    bool Covers(const SDL_Rect& r) const {
        const int y1 = r.y + r.h;
        int y = r.y;
        for (size_t i = FirstEndingAfter(y); i < count_ && y < y1; ++i) {
            const Band& band = bands_[i];
            if (band.y0 > y) {
                return false;
            }
            const auto& spans = band.spans;
            const auto s = std::partition_point(spans.begin(), spans.end(),
                                                [&](const Span& v) { return v.x1 <= r.x; });
            if (s == spans.end() || s->x0 > r.x || s->x1 < r.x + r.w) {
                return false;
            }
            y = band.y1;
        }
        return y >= y1;
    }

    // Appends rectangles that hold, together and each once, the pixels of `r` not in the set.
    void AppendUncovered(const SDL_Rect& r, std::vector<SDL_Rect>& out) const {
        const int x1 = r.x + r.w;
        const int y1 = r.y + r.h;
        int y = r.y;
        for (size_t i = FirstEndingAfter(y); y < y1; ++i) {
            if (i == count_ || bands_[i].y0 >= y1) {
                out.push_back({r.x, y, r.w, y1 - y});
                break;
            }
            const Band& band = bands_[i];
            if (band.y0 > y) {
                out.push_back({r.x, y, r.w, band.y0 - y});
                y = band.y0;
            }
            const int bottom = std::min(band.y1, y1);
            const auto& spans = band.spans;
            int x = r.x;
            for (auto s = std::partition_point(spans.begin(), spans.end(),
                                               [&](const Span& v) { return v.x1 <= r.x; });
                 s != spans.end() && s->x0 < x1; ++s) {
                if (s->x0 > x) {
                    out.push_back({x, y, s->x0 - x, bottom - y});
                }
                x = s->x1;
            }
            if (x < x1) {
                out.push_back({x, y, x1 - x, bottom - y});
            }
            y = bottom;
        }
    }

  private:
    struct Span {
        int x0, x1;
        bool operator==(const Span&) const = default;
    };
    struct Band {
        int y0 = 0, y1 = 0;
        std::vector<Span> spans;
    };
    static constexpr size_t kMaxBands = 256;
    static constexpr size_t kMaxSpans = 64;

    static bool SameSpans(const Band& a, const Band& b) { return a.spans == b.spans; }

    // [x0, x1) joined with the spans it overlaps or touches.
    static void AddSpan(std::vector<Span>& spans, int x0, int x1) {
        const auto from = std::partition_point(spans.begin(), spans.end(),
                                               [&](const Span& v) { return v.x1 < x0; });
        auto to = from;
        while (to != spans.end() && to->x0 <= x1) {
            x0 = std::min(x0, to->x0);
            x1 = std::max(x1, to->x1);
            ++to;
        }
        if (from == to) {
            spans.insert(from, {x0, x1});
        } else {
            *from = {x0, x1};
            spans.erase(from + 1, to);
        }
    }

    size_t FirstEndingAfter(int y) const {
        return static_cast<size_t>(
            std::partition_point(bands_.begin(),
                                 bands_.begin() + static_cast<std::ptrdiff_t>(count_),
                                 [&](const Band& b) { return b.y1 <= y; }) -
            bands_.begin());
    }

    // A band at `i` from a spare one, so that its spans keep their storage.
    Band& Open(size_t i) {
        if (count_ == bands_.size()) {
            bands_.emplace_back();
        }
        const auto at = bands_.begin() + static_cast<std::ptrdiff_t>(i);
        std::rotate(at, bands_.begin() + static_cast<std::ptrdiff_t>(count_),
                    bands_.begin() + static_cast<std::ptrdiff_t>(count_) + 1);
        ++count_;
        return bands_[i];
    }

    void Insert(size_t i, int y0, int y1, const SDL_Rect& r) {
        Band& band = Open(i);
        band.y0 = y0;
        band.y1 = y1;
        band.spans.assign(1, {r.x, r.x + r.w});
    }

    void Remove(size_t i) {
        const auto at = bands_.begin() + static_cast<std::ptrdiff_t>(i);
        std::rotate(at, at + 1, bands_.begin() + static_cast<std::ptrdiff_t>(count_));
        --count_;
    }

    // The band across `y`, if any, cut in two there.
    void Split(int y) {
        const size_t i = FirstEndingAfter(y);
        if (i == count_ || bands_[i].y0 >= y) {
            return;
        }
        Band& lower = Open(i + 1);
        const Band& upper = bands_[i];
        lower.y0 = y;
        lower.y1 = upper.y1;
        lower.spans = upper.spans;
        bands_[i].y1 = y;
    }

    std::vector<Band> bands_;  // the first count_ in use, the rest spare
    size_t count_ = 0;
};

}  // namespace engine

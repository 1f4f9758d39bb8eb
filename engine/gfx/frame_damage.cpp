/*
 * Finds the screen rects that must be drawn again by comparing a draw list with a kept copy of the
 * last one. Next checks the frame-wide state, has Compare collect the bounds of differing items in
 * rects_, lets Merge reduce them, and then keeps the new list for the next call. Once whole_ is
 * set, rects_ holds the full screen alone and AddBounds and Merge leave it untouched. The vector
 * returned is the member itself, so the next call overwrites it.
 */
#include "engine/gfx/frame_damage.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/texture.h"
#include "engine/gfx/view_math.h"

namespace engine {

namespace {

// Past this many rects their merging would cost more than it saves: one box takes them all.
constexpr size_t kMaxBeforeMerge = 64;

// `version` is the one stored when `a` was kept. The texture is shared and its counter moves on,
// so asking a.texture now would hide an edit made in place: kept at 3 and now at 4 counts as a
// change.
bool Same(const DrawItem& a, uint64_t version, const DrawItem& b) {
    if (a.texture != b.texture || (b.texture && b.texture->Version() != version)) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (!(a.corners[i] == b.corners[i])) {
            return false;
        }
    }
    return a.src == b.src && a.color == b.color && a.flip_x == b.flip_x && a.flip_y == b.flip_y;
}

int64_t Area(const RectI& r) {
    // Widened before multiplying, so large sides don't overflow an int.
    return static_cast<int64_t>(r.w) * r.h;
}

RectI Union(const RectI& a, const RectI& b) {
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w);
    const int y1 = std::max(a.y + a.h, b.y + b.h);
    // The far edges are exclusive: {0, 0, 10, 10} and {20, 5, 10, 10} give {0, 0, 30, 15}.
    return {x0, y0, x1 - x0, y1 - y0};
}

// Overlapping or touching.
bool Meet(const RectI& a, const RectI& b) {
    // With <= a rect ending at x = 10 meets one starting there.
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

}  // namespace

const std::vector<RectI>& FrameDamage::Next(const DrawList& list, Vec2i size) {
    rects_.clear();
    whole_ = false;
    const bool same = SameFrame(list, size);
    // Set after SameFrame has compared the old size, and before Whole and AddBounds, which read
    // the new one.
    size_ = size;
    if (!same) {
        Whole();
    } else {
        // The view is unchanged on this path, so view_ places both the old and the new world items
        // correctly.
        Compare(world_, list.world, true);
        Compare(overlay_, list.overlay, false);
        Merge();
    }
    // Done on both paths: even after a whole redraw the next call has to compare with this frame.
    Keep(list.world, world_);
    Keep(list.overlay, overlay_);
    view_ = list.view;
    clear_ = list.clear;
    kept_ = true;
    return rects_;
}

bool FrameDamage::SameFrame(const DrawList& list, Vec2i size) const {
    return kept_ && size == size_ && list.clear == clear_ && list.view.center == view_.center &&
           list.view.half_height == view_.half_height;
}

void FrameDamage::Whole() {
    rects_.assign(1, RectI{0, 0, size_.x, size_.y});
    whole_ = true;
}

void FrameDamage::Compare(const std::vector<Seen>& before, const std::vector<DrawItem>& after,
                          bool world) {
    const size_t n = before.size();
    const size_t m = after.size();
    if (n == m) {
        for (size_t i = 0; i < n; ++i) {
            if (!Same(before[i].item, before[i].version, after[i])) {
                // Both places count: the old one to uncover what lay beneath, the new one to show
                // the item.
                AddBounds(before[i].item, world);
                AddBounds(after[i], world);
            }
        }
        return;
    }
    // Items came or went: what is the same at both ends stays, everything between counts.
    size_t first = 0;
    // Going from A B C to A X B C, the front matches 1 item and the back 2, so only X adds bounds.
    while (first < std::min(n, m) &&
           Same(before[first].item, before[first].version, after[first])) {
        ++first;
    }
    size_t last = 0;
    // Leaving out the front matches keeps an item from being counted at both ends. From A A to A,
    // the front takes one and nothing is left for the back, so the second old A adds its bounds.
    while (last < std::min(n, m) - first &&
           Same(before[n - 1 - last].item, before[n - 1 - last].version, after[m - 1 - last])) {
        ++last;
    }
    for (size_t i = first; i < n - last; ++i) {
        AddBounds(before[i].item, world);
    }
    for (size_t i = first; i < m - last; ++i) {
        AddBounds(after[i], world);
    }
}

void FrameDamage::AddBounds(const DrawItem& item, bool world) {
    if (whole_) {
        return;
    }
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Vec2& corner : item.corners) {
        // Overlay corners are already in screen pixels.
        const Vec2 p = world ? WorldToScreen(view_, size_, corner) : corner;
        // Whatever a renderer makes of such a corner, it may reach anywhere.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            Whole();
            return;
        }
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // A pixel more on each side: renderers truncate, round and filter at the edges.
    const auto clamp_x = [&](float v) { return std::clamp(v, -1.0f, size_.x + 1.0f); };
    // Clamping comes before the casts below, since converting a float beyond the range of int is
    // undefined.
    const auto clamp_y = [&](float v) { return std::clamp(v, -1.0f, size_.y + 1.0f); };
    // On a screen 800 wide, an item from 10.2 to 20.6 gives left 9 and right 22. One from 900 to
    // 950 clamps to 801 at both ends, which gives left 800 and right 800, so it adds nothing.
    const int left = std::max(0, static_cast<int>(std::floor(clamp_x(x0))) - 1);
    const int top = std::max(0, static_cast<int>(std::floor(clamp_y(y0))) - 1);
    const int right = std::min(size_.x, static_cast<int>(std::ceil(clamp_x(x1))) + 1);
    const int bottom = std::min(size_.y, static_cast<int>(std::ceil(clamp_y(y1))) + 1);
    if (right > left && bottom > top) {
        rects_.push_back({left, top, right - left, bottom - top});
    }
}

void FrameDamage::Merge() {
    if (whole_) {
        return;
    }
    if (rects_.size() > kMaxBeforeMerge) {
        RectI box = rects_[0];
        for (const RectI& r : rects_) {
            box = Union(box, r);
        }
        rects_.assign(1, box);
    }
    // Rects that meet become one, until none meet.
    for (bool merged = true; merged;) {
        merged = false;
        // The search starts over after each merge, because the grown rect may now meet one that
        // was already passed. Each merge removes a rect, so this ends.
        for (size_t i = 0; i < rects_.size() && !merged; ++i) {
            for (size_t j = i + 1; j < rects_.size(); ++j) {
                if (Meet(rects_[i], rects_[j])) {
                    rects_[i] = Union(rects_[i], rects_[j]);
                    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
    // Too many: the two whose union adds the least go together.
    while (rects_.size() > kMaxRects) {
        size_t best_i = 0, best_j = 1;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < rects_.size(); ++i) {
            for (size_t j = i + 1; j < rects_.size(); ++j) {
                // Two 10 x 10 rects with a gap of 2 between them have a union of 12 + 10 by 10, or
                // 220, which adds 20 pixels to their own 200.
                const int64_t added =
                    Area(Union(rects_[i], rects_[j])) - Area(rects_[i]) - Area(rects_[j]);
                if (added < best) {
                    best = added, best_i = i, best_j = j;
                }
            }
        }
        rects_[best_i] = Union(rects_[best_i], rects_[best_j]);
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(best_j));
    }
    int64_t covered = 0;
    for (const RectI& r : rects_) {
        covered += Area(r);
    }
    // On 800 x 600, rects adding up to 240000 pixels or more become the whole screen.
    if (2 * covered >= Area({0, 0, size_.x, size_.y})) {
        Whole();
    }
}

void FrameDamage::Keep(const std::vector<DrawItem>& items, std::vector<Seen>& out) {
    out.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        out[i].item = items[i];
        // The version is stored beside the item because the shared texture may be edited later.
        // The 0 for no texture is never compared in Same.
        out[i].version = items[i].texture ? items[i].texture->Version() : 0;
    }
}

}  // namespace engine

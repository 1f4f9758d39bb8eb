#include "engine/core/draw_sorter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/light.h"
#include "engine/core/scene.h"

namespace engine {

namespace {

// Lights add to the ambient light of each item's centre; unlit scenes draw colours as set.
Color LightAt(const std::vector<Light*>& lights, Vec2 point, Color ambient) {
    Color sum = ambient;
    for (const Light* light : lights) {
        const float f = light->Contribution(point);
        sum.r += light->color.r * f;
        sum.g += light->color.g * f;
        sum.b += light->color.b * f;
    }
    return {std::min(sum.r, 1.0f), std::min(sum.g, 1.0f), std::min(sum.b, 1.0f), 1.0f};
}

}  // namespace

bool DrawSorter::DrawsFirst(const Key& a, const Key& b) {
    if (a.layer != b.layer)
        return a.layer < b.layer;
    if (a.order != b.order)
        return a.order < b.order;
    if (a.depth != b.depth)
        return a.depth > b.depth;
    return a.index < b.index;
}

// Without NaN depths the keys are totally ordered (the index tells every tie apart), so there
// is one sorted order and any way to it gives std::sort's result: last frame's order fixed up
// by insertion sort is usually the cheapest. A NaN depth sorts from scratch in production
// order, exactly as always.
void DrawSorter::SortKeys() {
    const bool total =
        std::none_of(keys_.begin(), keys_.end(), [](const Key& k) { return std::isnan(k.depth); });
    bool sorted = false;
    if (total && previous_.size() == keys_.size()) {
        sorted_.clear();
        for (uint32_t index : previous_) {
            sorted_.push_back(keys_[index]);
        }
        keys_.swap(sorted_);
        sorted = FixUp(4 * keys_.size());
    }
    if (!sorted) {
        std::sort(keys_.begin(), keys_.end(),
                  [](const Key& a, const Key& b) { return DrawsFirst(a, b); });
    }
    previous_.clear();
    if (total) {
        for (const Key& key : keys_) {
            previous_.push_back(key.index);
        }
    }
}

bool DrawSorter::FixUp(size_t max_moves) {
    size_t moves = 0;
    for (size_t i = 1; i < keys_.size(); ++i) {
        if (!DrawsFirst(keys_[i], keys_[i - 1])) {
            continue;
        }
        const Key key = keys_[i];
        size_t j = i;
        do {
            keys_[j] = keys_[j - 1];
            --j;
        } while (j > 0 && DrawsFirst(key, keys_[j - 1]) && ++moves <= max_moves);
        keys_[j] = key;
        if (moves > max_moves) {
            return false;
        }
    }
    return true;
}

void DrawSorter::Collect(Scene& scene, std::vector<DrawItem>& out) {
    if (in_use_) {
        // Asked again while collecting: buffers of its own, so the outer call's stay intact.
        DrawSorter nested;
        nested.Collect(scene, out);
        return;
    }
    struct InUse {
        bool& flag;
        explicit InUse(bool& f) : flag(f) { flag = true; }
        ~InUse() { flag = false; }
    } in_use(in_use_);

    items_.clear();
    for (const Renderable* r : scene.Renderables().Items()) {
        r->CollectDrawItems(items_, scene.Layers());
    }
    keys_.clear();
    keys_.reserve(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) {
        const SortedDrawItem& s = items_[i];
        keys_.push_back({s.layer, s.order, s.depth, static_cast<uint32_t>(i)});
    }
    SortKeys();
    const std::vector<Light*>& lights = scene.Lights().Items();
    const Color ambient = scene.ambient_light;
    const bool lighting = !lights.empty() || ambient != Color::White();
    out.reserve(out.size() + keys_.size());
    for (const Key& key : keys_) {
        SortedDrawItem& s = items_[key.index];
        if (lighting && s.lit) {
            s.item.color = s.item.color * LightAt(lights, s.center, ambient);
        }
        out.push_back(std::move(s.item));
    }
    items_.clear();
}

}  // namespace engine

/*
 * Keeps a window rectangle as four separate numbers in the settings and checks them strictly on
 * the way back, so one bad value discards the whole placement.
 */
#include "app/tafl/window_placement.h"

#include <cmath>

#include "engine/core/settings.h"

namespace {

// The order is x, y, width, height; reading and writing both go by index, so it must match theirs.
constexpr const char* kKeys[] = {"window_x", "window_y", "window_width", "window_height"};

// A whole number within `limit` of zero.
bool Whole(float v, float limit) {
    return std::isfinite(v) && std::abs(v) <= limit && v == std::round(v);
}

}  // namespace

std::optional<engine::RectI> StoredWindowPlacement(const engine::Settings& settings) {
    float v[4];
    for (int i = 0; i < 4; ++i) {
        if (!settings.HasKey(kKeys[i]))
            return std::nullopt;
        // The NAN fallback fails the Whole test below.
        v[i] = settings.GetFloat(kKeys[i], NAN);
    }
    constexpr float kFar = 100000;
    constexpr float kLargest = 16384;
    // A position may be negative, so x = -1920 passes, while a size must lie within 1 to 16384.
    if (!Whole(v[0], kFar) || !Whole(v[1], kFar) || !Whole(v[2], kLargest) ||
        !Whole(v[3], kLargest) || v[2] < 1 || v[3] < 1) {
        return std::nullopt;
    }
    return engine::RectI{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                         static_cast<int>(v[3])};
}

void StoreWindowPlacement(engine::Settings& settings, const engine::RectI& p) {
    const int values[] = {p.x, p.y, p.w, p.h};
    for (int i = 0; i < 4; ++i)
        settings.SetFloat(kKeys[i], static_cast<float>(values[i]));
}

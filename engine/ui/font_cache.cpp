/*
 * Shares loaded fonts through one map keyed by file and pixel size, loading on first request.
 */
#include "engine/ui/font_cache.h"

#include "engine/core/log.h"
#include "engine/gfx/font.h"

namespace engine {

FontCache& FontCache::Shared() {
    static FontCache cache;
    return cache;
}

std::shared_ptr<Font> FontCache::Get(const std::string& path, int pixel_size) {
    // Resolved before the key is made, so an empty path and the default path share an entry.
    const std::string file = path.empty() ? Font::DefaultPath() : path;
    const auto key = std::make_pair(file, pixel_size);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        return it->second;
    }
    std::string error;
    std::shared_ptr<Font> font = Font::Load(file, pixel_size, &error);
    if (!font) {
        Log::Write("Font " + file + " not loaded: " + error);
    }
    // Null is stored too, which stops a failed load from being repeated.
    fonts_[key] = font;
    return font;
}

}  // namespace engine

#pragma once

#include <map>
#include <memory>
#include <string>

namespace engine {

class Font;

// Fonts by file and pixel size, loaded once. A font that fails to load is logged once and
// then reported as null.
class FontCache {
  public:
    static FontCache& Shared();
    // `path` empty: the default font.
    std::shared_ptr<Font> Get(const std::string& path, int pixel_size);

  private:
    std::map<std::pair<std::string, int>, std::shared_ptr<Font>> fonts_;
};

}  // namespace engine

#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/gfx/color.h"
#include "engine/gfx/texture.h"

namespace engine {

class TtfLibrary;

// A TrueType face at one pixel size. Needs no display (FreeType through SDL_ttf only).
// Calls from several threads are serialised, since FreeType is not thread-safe.
class Font {
  public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    static std::shared_ptr<Font> Load(const std::string& path, int pixel_size, std::string* error);
    // DejaVu Sans as installed by fonts-dejavu-core.
    static std::string DefaultPath();

    int PixelSize() const { return pixel_size_; }
    int LineHeight() const;
    // Size in pixels of one line of `utf8` as Render draws it.
    Vec2i Measure(const std::string& utf8) const;
    // One line of text in `c` on transparent. Empty text gives a 0 x LineHeight() texture.
    std::shared_ptr<Texture> Render(const std::string& utf8, Color c) const;
    // Breaks at '\n' and, when wrap_width > 0, at words to stay within wrap_width pixels. Lines
    // shorter than the widest lie at its left, centred on it or at its right.
    enum class Lines { Left, Centre, Right };
    std::shared_ptr<Texture> RenderWrapped(const std::string& utf8, Color c, int wrap_width,
                                           Lines lines = Lines::Left) const;

  private:
    struct Handle;
    Font(std::shared_ptr<TtfLibrary> library, std::unique_ptr<Handle> handle, int pixel_size);

    std::shared_ptr<TtfLibrary> library_;
    std::unique_ptr<Handle> handle_;
    int pixel_size_ = 0;
};

}  // namespace engine

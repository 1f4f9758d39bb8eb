/*
 * Opens TrueType faces through SDL_ttf and turns UTF-8 text into tinted, bottom-up textures.
 * Font::Load first acquires the shared TtfLibrary, then opens the face under that library's mutex;
 * the Font keeps a reference, so TTF_Quit can't run while a face is open. Render is RenderWrapped
 * with a negative width. RenderWrapped has SDL_ttf draw in white, ToTexture flips and colours the
 * result, and CutToInk trims it when a wrap width was given.
 */
#include "engine/gfx/font.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <mutex>

namespace engine {

// Keeps SDL_ttf initialised while any Font lives, and serialises every FreeType call.
class TtfLibrary {
  public:
    static std::shared_ptr<TtfLibrary> Acquire(std::string* error) {
        static std::mutex mutex;
        // A weak pointer lets the library go with its last user. After that, lock() yields null
        // here and the next call starts SDL_ttf again.
        static std::weak_ptr<TtfLibrary> current;
        std::lock_guard lock(mutex);
        if (auto live = current.lock()) {
            return live;
        }
        if (TTF_Init() != 0) {
            if (error) {
                *error = std::string("cannot start the font library: ") + TTF_GetError();
            }
            return nullptr;
        }
        // The constructor is private, so std::make_shared could not call it.
        auto library = std::shared_ptr<TtfLibrary>(new TtfLibrary());
        current = library;
        return library;
    }
    ~TtfLibrary() { TTF_Quit(); }

    std::mutex& Mutex() { return mutex_; }

  private:
    TtfLibrary() = default;
    std::mutex mutex_;
};

struct Font::Handle {
    TTF_Font* font = nullptr;
};

namespace {

// Copies an SDL_ttf surface (top row first) into a bottom-up texture, tinting white by `c`.
std::shared_ptr<Texture> ToTexture(SDL_Surface* rendered, Color c) {
    // RGBA32 puts the bytes in the order r, g, b, a on either endianness, which is the layout of
    // Texture. This function owns `rendered` and frees it whether or not the conversion worked.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) {
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(rgba->w, rgba->h);
    const float tint[4] = {c.r, c.g, c.b, c.a};
    for (int y = 0; y < rgba->h; ++y) {
        // Source rows are `pitch` bytes apart, which may be more than w * 4, while texture rows
        // are packed. Row 0 of the surface lands in row h - 1 of the texture.
        const auto* src = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        uint8_t* dst = texture->MutableData() + static_cast<size_t>(rgba->h - 1 - y) * rgba->w * 4;
        for (int i = 0; i < rgba->w * 4; ++i) {
            // The text was drawn in white with its coverage in alpha, so scaling each byte gives
            // the colour and the faded coverage. With c.a = 0.5 an alpha of 128 becomes 64, and
            // 255 becomes 127.5, stored as 128. The clamp keeps the result within a byte.
            const float v = src[i] * std::clamp(tint[i % 4], 0.0f, 1.0f);
            dst[i] = static_cast<uint8_t>(v + 0.5f);
        }
    }
    SDL_FreeSurface(rgba);
    texture->Apply();
    return texture;
}

// SDL_ttf makes a wrapped text as wide as the wrap width and lines its lines up in that: cut
// to the columns with ink, so that the text can be placed as a whole.
std::shared_ptr<Texture> CutToInk(std::shared_ptr<Texture> t) {
    // These start crossed, so a texture without ink ends with right <= left and is returned uncut.
    // With ink in columns 60 to 139 they become 60 and 140, and the crop is 80 wide. The height is
    // kept, so the lines stay where they were vertically.
    int left = t->Width();
    int right = 0;
    for (int y = 0; y < t->Height(); ++y) {
        const uint8_t* row = t->Data() + static_cast<size_t>(y) * t->Width() * 4;
        for (int x = 0; x < t->Width(); ++x) {
            if (row[x * 4 + 3] != 0) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
        }
    }
    if (right <= left || (left == 0 && right == t->Width()))
        return t;
    return t->Crop({left, 0, right - left, t->Height()});
}

}  // namespace

Font::Font(std::shared_ptr<TtfLibrary> library, std::unique_ptr<Handle> handle, int pixel_size)
    : library_(std::move(library)), handle_(std::move(handle)), pixel_size_(pixel_size) {}

Font::~Font() {
    // The face has to be closed before library_ drops its reference, which may run TTF_Quit. The
    // guard unlocks at the end of this body, before the members are destroyed, so the mutex is
    // never destroyed while held.
    std::lock_guard lock(library_->Mutex());
    TTF_CloseFont(handle_->font);
}

std::shared_ptr<Font> Font::Load(const std::string& path, int pixel_size, std::string* error) {
    if (pixel_size <= 0) {
        if (error) {
            *error = "font size must be positive, got " + std::to_string(pixel_size);
        }
        return nullptr;
    }
    auto library = TtfLibrary::Acquire(error);
    if (!library) {
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    {
        std::lock_guard lock(library->Mutex());
        handle->font = TTF_OpenFont(path.c_str(), pixel_size);
    }
    if (!handle->font) {
        if (error) {
            *error = "cannot open font " + path + ": " + TTF_GetError();
        }
        return nullptr;
    }
    return std::shared_ptr<Font>(new Font(std::move(library), std::move(handle), pixel_size));
}

std::string Font::DefaultPath() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

int Font::LineHeight() const {
    std::lock_guard lock(library_->Mutex());
    return TTF_FontLineSkip(handle_->font);
}

Vec2i Font::Measure(const std::string& utf8) const {
    std::lock_guard lock(library_->Mutex());
    // Empty text skips the measuring call and keeps this size: no width, but the height of the
    // font.
    Vec2i size{0, TTF_FontHeight(handle_->font)};
    if (!utf8.empty()) {
        TTF_SizeUTF8(handle_->font, utf8.c_str(), &size.x, &size.y);
    }
    return size;
}

std::shared_ptr<Texture> Font::Render(const std::string& utf8, Color c) const {
    // A negative width picks the single-line call, which does not break at '\n'.
    return RenderWrapped(utf8, c, -1);
}

std::shared_ptr<Texture> Font::RenderWrapped(const std::string& utf8, Color c, int wrap_width,
                                             Lines lines) const {
    // Held until the texture is finished. The mutex is not recursive, so calling LineHeight() or
    // Measure() from here would deadlock; the code below asks SDL_ttf directly.
    std::lock_guard lock(library_->Mutex());
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    if (!utf8.empty()) {
        // Set at every call: the face is shared by every text of this size.
        TTF_SetFontWrappedAlign(handle_->font, lines == Lines::Centre  ? TTF_WRAPPED_ALIGN_CENTER
                                               : lines == Lines::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                       : TTF_WRAPPED_ALIGN_LEFT);
        // Negative draws one line, 0 breaks at '\n' only, and a positive width also breaks between
        // words.
        surface = wrap_width < 0
                      ? TTF_RenderUTF8_Blended(handle_->font, utf8.c_str(), white)
                      : TTF_RenderUTF8_Blended_Wrapped(handle_->font, utf8.c_str(), white,
                                                       static_cast<Uint32>(wrap_width));
    }
    if (!surface) {
        // Empty text (or a string FreeType cannot lay out): nothing to draw, one line high.
        auto empty = std::make_shared<Texture>(0, TTF_FontLineSkip(handle_->font));
        empty->Apply();
        return empty;
    }
    std::shared_ptr<Texture> texture = ToTexture(surface, c);
    // ToTexture gives null when the conversion fails, and that null goes to the caller. A colour
    // with alpha 0 leaves no ink, so such a text keeps its full width.
    return texture && wrap_width > 0 ? CutToInk(std::move(texture)) : texture;
}

}  // namespace engine

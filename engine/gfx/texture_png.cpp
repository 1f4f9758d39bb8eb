// PNG encoding and decoding through libpng's simplified API. A negative row stride makes
// libpng walk our bottom-up rows from the top, so files look upright.
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/base/atomic_file.h"
#include "engine/gfx/texture.h"

namespace engine {

namespace {

// Refuse absurd headers before allocating: 16k x 16k is far beyond anything we draw.
constexpr png_uint_32 kMaxSide = 16384;

// Lets callers pass a null `error` when they don't want the message.
void SetError(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
}

// Calls libpng twice: with no buffer to learn the size, then to write. An empty result is the only
// sign of failure.
std::vector<uint8_t> Encode(const Texture& t, uint32_t format, const uint8_t* pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(t.Width());
    image.height = static_cast<png_uint_32>(t.Height());
    image.format = format;
    // The stride follows from the format and width: at 10 pixels wide it is -40 for RGBA and -30
    // for RGB. `image.format` must therefore be set first, and `pixels` still points to the lowest
    // address, the bottom row.
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    png_alloc_size_t size = 0;
    // PNG has no images with a zero side, so these never reach libpng.
    if (t.Width() == 0 || t.Height() == 0 ||
        !png_image_write_to_memory(&image, nullptr, &size, 0, pixels, stride, nullptr)) {
        png_image_free(&image);
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, stride, nullptr)) {
        png_image_free(&image);
        return {};
    }
    out.resize(size);
    return out;
}

// A missing file and an empty one both return no bytes, but only the missing one sets `error`.
// LoadPng relies on that to tell them apart.
std::vector<uint8_t> ReadFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, "cannot open " + path);
        return {};
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::vector<uint8_t> Texture::EncodePng() const {
    return Encode(*this, PNG_FORMAT_RGBA, Data());
}

std::vector<uint8_t> Texture::EncodePngRgb() const {
    std::vector<uint8_t> rgb;
    rgb.reserve(ByteSize() / 4 * 3);
    for (size_t i = 0; i < ByteSize(); i += 4) {
        // Drops every fourth byte and copies the colours as they are, without blending them by
        // alpha.
        rgb.insert(rgb.end(), Data() + i, Data() + i + 3);
    }
    return Encode(*this, PNG_FORMAT_RGB, rgb.data());
}

bool Texture::WritePng(const std::string& path, std::string* error) const {
    std::vector<uint8_t> bytes = EncodePng();
    if (bytes.empty()) {
        SetError(error, "cannot encode a " + std::to_string(width_) + "x" +
                            std::to_string(height_) + " texture as PNG");
        return false;
    }
    // A local string gives the writer somewhere to put its message even when `error` is null.
    std::string reason;
    if (!WriteFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            &reason)) {
        SetError(error, reason);
        return false;
    }
    return true;
}

std::shared_ptr<Texture> Texture::DecodePng(const std::vector<uint8_t>& bytes, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        SetError(error,
                 std::string("not a PNG image: ") + (bytes.empty() ? "no data" : image.message));
        // An early return has to release what the read set up; a finished read releases it by
        // itself.
        png_image_free(&image);
        return nullptr;
    }
    // The header alone gives the size, so this runs before the pixels are allocated and before the
    // casts to int. A side of exactly 16384 passes.
    if (image.width > kMaxSide || image.height > kMaxSide) {
        SetError(error, "PNG image too large: " + std::to_string(image.width) + "x" +
                            std::to_string(image.height));
        png_image_free(&image);
        return nullptr;
    }
    // Makes libpng convert grey, palette or RGB images to the four bytes per pixel that Texture
    // holds. It must come before the stride, which is computed from it.
    image.format = PNG_FORMAT_RGBA;
    auto texture =
        std::make_shared<Texture>(static_cast<int>(image.width), static_cast<int>(image.height));
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    // libpng writes straight into the texture; if it fails, the partly filled texture is dropped
    // with the pointer.
    if (!png_image_finish_read(&image, nullptr, texture->MutableData(), stride, nullptr)) {
        SetError(error, std::string("broken PNG image: ") + image.message);
        png_image_free(&image);
        return nullptr;
    }
    texture->Apply();
    return texture;
}

std::shared_ptr<Texture> Texture::LoadPng(const std::string& path, std::string* error) {
    std::string why;
    std::vector<uint8_t> bytes = ReadFile(path, &why);
    // The message from ReadFile already names the path, while those from DecodePng don't and get
    // it put in front below.
    if (!why.empty()) {
        SetError(error, why);
        return nullptr;
    }
    auto texture = DecodePng(bytes, &why);
    if (!texture) {
        SetError(error, path + ": " + why);
    }
    return texture;
}

}  // namespace engine

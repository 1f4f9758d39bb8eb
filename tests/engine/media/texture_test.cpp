/*
 * Checks pixel access, PNG coding and region copies of the CPU-side texture. Its row 0 is the
 * bottom of the picture and comes first in memory, while a PNG stores the top row first, so
 * encoding and decoding each have to flip the rows. A round trip alone would also pass if neither
 * did, which is why one test decodes the bytes with libpng itself. The file tests write into the
 * test temp folder and read the result back through the texture loader.
 */
#include "engine/gfx/texture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// Reads PNG bytes with libpng directly, top row first, as every image viewer does.
std::vector<uint8_t> DecodeTopDown(const std::vector<uint8_t>& png, int& w, int& h) {
    // libpng refuses the image unless its version field is set before reading begins.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    // The format has to be chosen between begin and finish: it makes libpng convert to four bytes
    // per pixel, and PNG_IMAGE_SIZE on the next line depends on it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return pixels;
}

// Red follows x and green follows y, so no two pixels are alike and a swapped or shifted one
// shows. Alpha varies too: pixel (4, 3) is (160, 150, 140, 135). At the sizes used here every
// channel stays within 0 to 255.
std::shared_ptr<Texture> Gradient(int w, int h) {
    auto t = std::make_shared<Texture>(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            t->SetPixel(x, y, Color::FromRgba8(x * 40, y * 50, (x + y) * 20, 255 - x * y * 10));
        }
    }
    t->Apply();
    return t;
}

TEST(EngineGfx, TextureStartsTransparentAndClipsOutOfRange) {
    Texture t(3, 2);
    EXPECT_EQ(t.GetPixel(2, 1), Color::Clear());
    // Without a bounds check, x = 3 in a row of three would land on pixel (0, 1), and x = -1
    // before the buffer; hence the look at every byte below.
    t.SetPixel(3, 0, Color::White());
    t.SetPixel(-1, 0, Color::White());
    EXPECT_EQ(t.GetPixel(3, 0), Color::Clear());
    for (size_t i = 0; i < t.ByteSize(); ++i) {
        EXPECT_EQ(t.Data()[i], 0);
    }
}

TEST(EngineGfx, TextureRowZeroIsTheFirstRowInMemory) {
    Texture t(2, 2);
    t.SetPixel(1, 0, Color::FromRgba8(10, 20, 30, 40));
    const uint8_t expected[4] = {10, 20, 30, 40};
    // Four bytes in is the second pixel of the first row, (1, 0).
    EXPECT_EQ(0, std::memcmp(t.Data() + 4, expected, 4));
}

TEST(EngineGfx, ApplyBumpsVersion) {
    Texture t(1, 1);
    const uint64_t before = t.Version();
    t.SetPixel(0, 0, Color::White());
    // Writing pixels alone leaves the version as it was; only Apply announces the change.
    EXPECT_EQ(t.Version(), before);
    t.Apply();
    EXPECT_EQ(t.Version(), before + 1);
}

TEST(EngineGfx, PngRoundTripKeepsEveryPixel) {
    auto original = Gradient(5, 4);
    std::string error;
    auto decoded = Texture::DecodePng(original->EncodePng(), &error);
    ASSERT_TRUE(decoded) << error;
    ASSERT_EQ(decoded->Size(), original->Size());
    EXPECT_EQ(0, std::memcmp(decoded->Data(), original->Data(), original->ByteSize()));
}

TEST(EngineGfx, PngShowsRowZeroAtTheBottom) {
    Texture t(3, 2);
    t.SetPixel(0, 0, Color::FromRgba8(255, 0, 0));  // bottom left
    t.SetPixel(2, 1, Color::FromRgba8(0, 0, 255));  // top right
    int w = 0, h = 0;
    const std::vector<uint8_t> top_down = DecodeTopDown(t.EncodePng(), w, h);
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    // Byte offset is (row * width + column) * 4 with rows counted from the top, so the top right
    // pixel starts at byte 8 and the bottom left at byte 12.
    const uint8_t* top_right = &top_down[(0 * 3 + 2) * 4];
    const uint8_t* bottom_left = &top_down[(1 * 3 + 0) * 4];
    EXPECT_EQ(top_right[2], 255);
    EXPECT_EQ(top_right[0], 0);
    EXPECT_EQ(bottom_left[0], 255);
    EXPECT_EQ(bottom_left[3], 255);
}

TEST(EngineGfx, PngRgbDropsAlpha) {
    Texture t(1, 1);
    // The colour under zero alpha must survive: it reads back as 10, 20, 30, now opaque.
    t.SetPixel(0, 0, Color::FromRgba8(10, 20, 30, 0));
    std::string error;
    auto decoded = Texture::DecodePng(t.EncodePngRgb(), &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->GetPixel(0, 0), Color::FromRgba8(10, 20, 30, 255));
}

TEST(EngineGfx, PngDecodeRejectsBadBytes) {
    const std::vector<uint8_t> png = Gradient(4, 4)->EncodePng();
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {'n', 'o', 't', ' ', 'p', 'n', 'g'},
        std::vector<uint8_t>(png.begin(), png.begin() + 8),               // signature only
        std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2),  // cut in the data
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string error;
        EXPECT_EQ(Texture::DecodePng(cases[i], &error), nullptr) << "case " << i;
        EXPECT_FALSE(error.empty()) << "case " << i;
    }
}

TEST(EngineGfx, WritePngReplacesTheFileAndLeavesNoTemporary) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "engine_png";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "shot.png").string();
    std::string error;
    ASSERT_TRUE(Texture(2, 2).WritePng(path, &error)) << error;
    // The second picture has another size, so the 3 x 3 read back below can only come from this
    // write.
    ASSERT_TRUE(Gradient(3, 3)->WritePng(path, &error)) << error;
    auto loaded = Texture::LoadPng(path, &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->Size(), (Vec2i{3, 3}));
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename(), "shot.png");
    }
}

TEST(EngineGfx, WritePngIntoMissingFolderFails) {
    std::string error;
    EXPECT_FALSE(Texture(1, 1).WritePng("/nonexistent-folder/x/shot.png", &error));
    EXPECT_NE(error.find("/nonexistent-folder/x/shot.png"), std::string::npos) << error;
}

TEST(EngineGfx, CopyRegionAndCropClipToBothTextures) {
    auto src = Gradient(4, 4);
    Texture dst(3, 3);
    // The source holds the full 3 x 3 from (1, 1), but the destination has only columns and rows 1
    // and 2 left.
    dst.CopyRegion(*src, {1, 1, 3, 3}, {1, 1});  // only 2x2 fits
    EXPECT_EQ(dst.GetPixel(1, 1), src->GetPixel(1, 1));
    EXPECT_EQ(dst.GetPixel(2, 2), src->GetPixel(2, 2));
    EXPECT_EQ(dst.GetPixel(0, 0), Color::Clear());
    // Of the 5 x 5 asked for, the 4 x 4 source has columns 2 and 3 and row 3, so crop pixel (1, 0)
    // is source pixel (3, 3).
    auto crop = src->Crop({2, 3, 5, 5});
    ASSERT_EQ(crop->Size(), (Vec2i{2, 1}));
    EXPECT_EQ(crop->GetPixel(1, 0), src->GetPixel(3, 3));
}

}  // namespace
}  // namespace engine

/*
 * Checks that WAV bytes become the right float samples and that malformed input gives a null clip
 * with an error message. Put, Tag and FloatBytes build the raw bytes, and Wav assembles them into
 * a whole file in memory, so the decoding tests need no files on disk. The save and load tests go
 * through the test temp directory, and the last test checks clips made straight from samples.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// Appends the low bytes of v, lowest first, as WAV stores its numbers: 22050 is 0x5622 and goes
// out as 22 56. At most 4 bytes, since v has 32 bits and a longer shift is undefined.
void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// Copies exactly four characters without the terminator, so a shorter tag needs its padding space,
// as in "fmt ".
void Tag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// A WAV file built by hand: one format chunk (with a junk chunk before it) and `data` bytes.
std::vector<uint8_t> Wav(uint16_t format, int channels, int rate, int bits,
                         const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    Tag(out, "RIFF");
    Put(out, 0, 4);
    Tag(out, "WAVE");
    Tag(out, "LIST");
    // The size says 3 though 4 bytes follow, because a chunk's size leaves out its pad byte. A
    // reader that skips just 3 would look for the format chunk one byte early.
    Put(out, 3, 4);
    out.insert(out.end(), {1, 2, 3, 0});  // odd size, padded
    Tag(out, "fmt ");
    Put(out, 16, 4);
    Put(out, format, 2);
    Put(out, static_cast<uint32_t>(channels), 2);
    Put(out, static_cast<uint32_t>(rate), 4);
    Put(out, static_cast<uint32_t>(rate * channels * bits / 8), 4);
    Put(out, static_cast<uint32_t>(channels * bits / 8), 2);
    Put(out, static_cast<uint32_t>(bits), 2);
    Tag(out, "data");
    Put(out, static_cast<uint32_t>(data.size()), 4);
    // No pad byte follows odd data, so the 8-bit case with its 3 bytes also checks that a file may
    // end right there.
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> FloatBytes(std::initializer_list<float> values) {
    std::vector<uint8_t> out;
    for (float v : values) {
        // The float's bit pattern is copied into an integer so that Put can order its bytes: 0.25f
        // is 0x3E800000 and becomes 00 00 80 3E.
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Put(out, bits, 4);
    }
    return out;
}

struct DecodeCase {
    const char* what;
    uint16_t format;
    int channels;
    int bits;
    std::vector<uint8_t> data;
    std::vector<float> expected;
};

TEST(EngineAudio, WavDecodesEverySampleEncoding) {
    // Integer samples are divided by half their range: 24-bit 0xC00000 is -4194304, over 8388608
    // gives -0.5. 8-bit ones are unsigned around 128, so 255 gives 127/128. The float 2.0 is
    // expected back clamped to 1.
    const DecodeCase cases[] = {
        {"8-bit", 1, 1, 8, {0, 128, 255}, {-1, 0, 127 / 128.0f}},
        {"16-bit", 1, 1, 16, {0x00, 0x80, 0x00, 0x40, 0xFF, 0xFF}, {-1, 0.5f, -1 / 32768.0f}},
        {"24-bit", 1, 1, 24, {0x00, 0x00, 0xC0, 0x00, 0x00, 0x40}, {-0.5f, 0.5f}},
        {"32-bit", 1, 2, 32, {0, 0, 0, 0x80, 0, 0, 0, 0x20}, {-1, 0.25f}},
        {"float", 3, 2, 32, FloatBytes({0.25f, -0.75f, 2.0f, 0}), {0.25f, -0.75f, 1, 0}},
    };
    for (const DecodeCase& c : cases) {
        std::string error;
        auto clip =
            AudioClip::DecodeWav("t", Wav(c.format, c.channels, 22050, c.bits, c.data), &error);
        ASSERT_TRUE(clip) << c.what << ": " << error;
        EXPECT_EQ(clip->Channels(), c.channels) << c.what;
        EXPECT_EQ(clip->SampleRate(), 22050) << c.what;
        ASSERT_EQ(clip->Samples().size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(clip->Samples()[i], c.expected[i], 1e-6f) << c.what << " sample " << i;
        }
    }
}

TEST(EngineAudio, WavRejectsBadFiles) {
    // 120 bytes: 12 of RIFF header, 12 of junk chunk, 24 of format chunk, 8 of data header and 64
    // of samples. The cuts below rely on this layout: 30 falls inside the format chunk's own
    // header, 48 right after the chunk.
    const std::vector<uint8_t> good = Wav(1, 1, 8000, 16, std::vector<uint8_t>(64, 0));
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"garbage", std::vector<uint8_t>(100, 0x5A)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"cut in the format chunk", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"cut in the data", std::vector<uint8_t>(good.begin(), good.end() - 10)},
        {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 48)},
        {"5 channels", Wav(1, 5, 8000, 16, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"12-bit", Wav(1, 1, 8000, 12, {0, 0})},
        {"compressed", Wav(2, 1, 8000, 16, {0, 0})},
        {"zero rate", Wav(1, 1, 0, 16, {0, 0})},
    };
    for (const auto& [what, bytes] : cases) {
        std::string error;
        EXPECT_EQ(AudioClip::DecodeWav("bad", bytes, &error), nullptr) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

TEST(EngineAudio, WavSaveAndLoadRoundTrip) {
    std::vector<float> samples;
    for (int i = 0; i < 200; ++i) {
        // Steps of a tenth from -1 to 1, both ends included. The period of 21 is odd, so the two
        // channels carry different values and a swap would show.
        samples.push_back(static_cast<float>(i % 21 - 10) / 10.0f);
    }
    auto clip = AudioClip::FromSamples("tone", samples, 2, 44100);
    ASSERT_TRUE(clip);
    const std::string path = (std::filesystem::path(testing::TempDir()) / "tone.wav").string();
    std::string error;
    ASSERT_TRUE(clip->SaveWav(path, &error)) << error;
    auto loaded = AudioClip::LoadWav(path, &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->Name(), "tone");
    EXPECT_EQ(loaded->Channels(), 2);
    EXPECT_EQ(loaded->Frames(), 100u);
    EXPECT_NEAR(loaded->Length(), 100 / 44100.0f, 1e-7f);
    for (size_t i = 0; i < samples.size(); ++i) {
        // One 16-bit step of tolerance, since saving may round each sample.
        EXPECT_NEAR(loaded->Samples()[i], samples[i], 1.0f / 32767);
    }
}

TEST(EngineAudio, WavLoadOfMissingOrTruncatedFileFails) {
    std::string error;
    EXPECT_EQ(AudioClip::LoadWav("/nonexistent/sound.wav", &error), nullptr);
    EXPECT_NE(error.find("/nonexistent/sound.wav"), std::string::npos);

    const std::string path = (std::filesystem::path(testing::TempDir()) / "cut.wav").string();
    const std::vector<uint8_t> bytes =
        AudioClip::FromSamples("x", std::vector<float>(50), 1, 8000)->EncodeWav();
    // Fifty samples and their headers take more than 60 bytes, so the file ends too soon. The
    // temporary stream closes at the end of this statement, which puts the bytes on disk before
    // LoadWav reads them.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(60));
    error.clear();
    EXPECT_EQ(AudioClip::LoadWav(path, &error), nullptr);
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;
}

TEST(EngineAudio, ClipFromSamplesChecksItsShape) {
    EXPECT_EQ(AudioClip::FromSamples("odd", {0, 0, 0}, 2, 48000), nullptr);
    EXPECT_EQ(AudioClip::FromSamples("no rate", {0, 0}, 1, 0), nullptr);
    EXPECT_EQ(AudioClip::FromSamples("no channels", {0, 0}, 0, 48000), nullptr);
}

}  // namespace
}  // namespace engine

// RIFF/WAVE reading and writing for AudioClip. Every length read from the file is checked
// against the bytes actually present before it is used.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "engine/audio/audio_clip.h"
#include "engine/base/atomic_file.h"

namespace engine {

namespace {

// Encodings named by the first field of the format chunk. The extensible value only says that the
// real encoding stands further on, so ParseFormat replaces it before anything is checked.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// ParseFormat cuts the 32-bit rate field down to one above this, so the cast to int cannot
// overflow and CheckFormat still refuses it. A file claiming 4000000000 Hz is reported as 768001.
constexpr int kMaxSampleRate = 768000;

// Assembles a little-endian number of 1 to 4 bytes, starting from the highest address: 44 AC gives
// 0xAC, then 0xAC44, which is 44100. The caller must make sure that all the bytes exist.
uint32_t Le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}

struct WavFormat {
    uint16_t tag = 0;
    int channels = 0;
    int sample_rate = 0;
    int bits = 0;
    int block_align = 0;
};

// A view into the file's bytes that owns nothing, valid only while the vector passed to Parse
// lives unchanged.
struct Chunk {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Returns an empty string when the format is accepted, otherwise the reason. DecodeSample and
// DecodeWav rely on it having passed: they handle only these widths and divide by the block size.
std::string CheckFormat(const WavFormat& f) {
    if (f.tag != kFormatPcm && f.tag != kFormatFloat) {
        return "unsupported sample encoding " + std::to_string(f.tag) + " (only PCM and float)";
    }
    if (f.channels != 1 && f.channels != 2) {
        return "unsupported channel count " + std::to_string(f.channels) + " (mono or stereo only)";
    }
    if (f.sample_rate < 1 || f.sample_rate > kMaxSampleRate) {
        return "bad sample rate " + std::to_string(f.sample_rate);
    }
    const bool pcm_ok =
        f.tag == kFormatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    const bool float_ok = f.tag == kFormatFloat && (f.bits == 32 || f.bits == 64);
    if (!pcm_ok && !float_ok) {
        return "unsupported " + std::to_string(f.bits) + "-bit " +
               (f.tag == kFormatPcm ? "PCM" : "float") + " samples";
    }
    // One block is one sample for each channel: 24-bit stereo needs 2 * 24 / 8 = 6 bytes. As
    // channels and bits are already known to be valid, a match also means the size is not zero.
    if (f.block_align != f.channels * f.bits / 8) {
        return "inconsistent block size " + std::to_string(f.block_align);
    }
    return {};
}

std::string ParseFormat(Chunk c, WavFormat& f) {
    // The fields read below end at byte 16. The byte rate at offset 8 is skipped, since nothing
    // here depends on it.
    if (c.size < 16) {
        return "format chunk too short";
    }
    f.tag = static_cast<uint16_t>(Le(c.data, 2));
    f.channels = static_cast<int>(Le(c.data + 2, 2));
    f.sample_rate = static_cast<int>(std::min<uint32_t>(Le(c.data + 4, 4), kMaxSampleRate + 1));
    f.block_align = static_cast<int>(Le(c.data + 12, 2));
    f.bits = static_cast<int>(Le(c.data + 14, 2));
    if (f.tag == kFormatExtensible) {
        // The real encoding is the first two bytes of the sub-format GUID.
        if (c.size < 26) {
            return "extensible format chunk too short";
        }
        f.tag = static_cast<uint16_t>(Le(c.data + 24, 2));
    }
    return CheckFormat(f);
}

// Gives full scale as about -1 to 1 for PCM. Floats come back as stored, even when out of range or
// not finite, and DecodeWav cleans those up. They are copied with memcpy because a sample may
// start at an unaligned address.
float DecodeSample(const uint8_t* p, const WavFormat& f) {
    if (f.tag == kFormatFloat) {
        if (f.bits == 64) {
            double d;
            std::memcpy(&d, p, 8);
            return static_cast<float>(d);
        }
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    switch (f.bits) {
        // 8-bit PCM is unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives about
        // 0.992.
        case 8:
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<int16_t>(Le(p, 2)) / 32768.0f;
        // FF FF FF becomes 0xFFFFFF00, which is -256 as an int32, and so -1/8388608, one 24-bit
        // step below zero.
        case 24:
            // Shift into the top of an int32 so the sign comes along.
            return static_cast<int32_t>(Le(p, 3) << 8) / 2147483648.0f;
        default:
            return static_cast<int32_t>(Le(p, 4)) / 2147483648.0f;
    }
}

// Walks the chunk list; "fmt " must come before "data".
std::string Parse(const std::vector<uint8_t>& bytes, WavFormat& format, Chunk& data) {
    // The size field at offset 4 is not consulted; the walk is bounded by the real byte count
    // instead.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return "not a RIFF/WAVE file";
    }
    bool have_format = false;
    size_t pos = 12;
    // Fewer than 8 bytes left cannot hold a chunk header and end the walk without an error of
    // their own.
    while (pos + 8 <= bytes.size()) {
        const uint8_t* header = bytes.data() + pos;
        const size_t size = Le(header + 4, 4);
        pos += 8;
        // The loop condition keeps pos within the file, so this subtraction cannot wrap below
        // zero.
        if (size > bytes.size() - pos) {
            return "chunk '" + std::string(reinterpret_cast<const char*>(header), 4) +
                   "' truncated: needs " + std::to_string(size) + " bytes, file has " +
                   std::to_string(bytes.size() - pos);
        }
        Chunk chunk{bytes.data() + pos, size};
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (std::string why = ParseFormat(chunk, format); !why.empty()) {
                return why;
            }
            have_format = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!have_format) {
                return "data chunk before the format chunk";
            }
            // The walk stops at the first data chunk, so whatever follows it is never examined.
            data = chunk;
            return {};
        }
        // A 5-byte chunk moves pos by 6. Without the pad byte, the next header would be read one
        // byte early.
        pos += size + (size & 1);  // chunks are padded to an even length
    }
    return have_format ? "no data chunk" : "no format chunk";
}

// Writes little-endian fields into a buffer sized up front.
class Writer {
  public:
    // Nothing checks the bounds later: the fields put must add up to no more than this size.
    explicit Writer(size_t size) : bytes_(size) {}
    void Put(uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            bytes_[pos_++] = static_cast<uint8_t>(v >> (8 * i));
        }
    }
    void Tag(const char* tag) {
        std::memcpy(&bytes_[pos_], tag, 4);
        pos_ += 4;
    }
    // Moves the buffer out, so this must be the last call on the writer.
    std::vector<uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
};

void SetError(std::string* error, std::string message) {
    if (error) {
        *error = std::move(message);
    }
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::DecodeWav(std::string name, const std::vector<uint8_t>& bytes,
                                                std::string* error) {
    WavFormat format;
    Chunk data;
    if (std::string why = Parse(bytes, format, data); !why.empty()) {
        SetError(error, name + ": " + why);
        return nullptr;
    }
    // Division drops an incomplete last frame: 10 bytes of 16-bit stereo, at 4 bytes a block, give
    // 2 frames.
    const size_t frames = data.size / static_cast<size_t>(format.block_align);
    const size_t bytes_per_sample = static_cast<size_t>(format.bits / 8);
    std::vector<float> samples(frames * static_cast<size_t>(format.channels));
    for (size_t i = 0; i < samples.size(); ++i) {
        const float v = DecodeSample(data.data + i * bytes_per_sample, format);
        // Finiteness is tested first because clamp would let a NaN through, which would then
        // spread into everything mixed with it. NaN and infinity become silence.
        samples[i] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    }
    return FromSamples(std::move(name), std::move(samples), format.channels, format.sample_rate);
}

// The clip is named after the file without folder or extension, so "sounds/hit.wav" gives "hit".
// Decoding errors start with that name, while a failure to open reports the whole path.
std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, "cannot open " + path);
        return nullptr;
    }
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    return DecodeWav(std::filesystem::path(path).stem().string(), bytes, error);
}

// Writes 16-bit PCM whatever the samples were decoded from, behind a fixed 44-byte header.
std::vector<uint8_t> AudioClip::EncodeWav() const {
    const auto data_size = static_cast<uint32_t>(samples_.size() * 2);
    Writer out(44 + data_size);
    out.Tag("RIFF");
    // The RIFF size leaves out its own tag and size field, 44 - 8 = 36 header bytes. With 100
    // samples, data_size is 200 and this field 236.
    out.Put(36 + data_size, 4);
    out.Tag("WAVE");
    out.Tag("fmt ");
    out.Put(16, 4);
    out.Put(kFormatPcm, 2);
    out.Put(static_cast<uint32_t>(channels_), 2);
    out.Put(static_cast<uint32_t>(sample_rate_), 4);
    out.Put(static_cast<uint32_t>(sample_rate_ * channels_ * 2), 4);
    out.Put(static_cast<uint32_t>(channels_ * 2), 2);
    out.Put(16, 2);
    out.Tag("data");
    out.Put(data_size, 4);
    // A sample of 1.0 scales to 32768, one more than int16 holds, and would wrap to full negative
    // without the clamp to 32767. -1.0 fits exactly.
    for (float s : samples_) {
        // The same scale as decoding, so a round trip is exact up to rounding.
        const long v = std::clamp(std::lround(s * 32768.0f), -32768L, 32767L);
        out.Put(static_cast<uint32_t>(static_cast<int16_t>(v)), 2);
    }
    return out.Take();
}

// Folders are not created, so the one in `path` must exist. On failure a file already there keeps
// its old contents.
bool AudioClip::SaveWav(const std::string& path, std::string* error) const {
    const std::vector<uint8_t> bytes = EncodeWav();
    std::string reason;
    if (!WriteFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            &reason)) {
        SetError(error, reason);
        return false;
    }
    return true;
}

}  // namespace engine

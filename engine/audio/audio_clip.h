#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Immutable PCM sound: interleaved float samples in -1..1. Shared between the main thread and
// the mixer's audio thread, which is safe because nothing changes after creation.
class AudioClip {
  public:
    // Null when channels < 1, sample_rate < 1 or the sample count is not a whole number of frames.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> interleaved,
                                                  int channels, int sample_rate);
    // RIFF/WAVE, PCM 8/16/24/32-bit or 32/64-bit float, mono or stereo. Bad files give null
    // and a message naming what is wrong.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& path, std::string* error);
    static std::shared_ptr<AudioClip> DecodeWav(std::string name, const std::vector<uint8_t>& bytes,
                                                std::string* error);

    // 16-bit PCM.
    std::vector<uint8_t> EncodeWav() const;
    bool SaveWav(const std::string& path, std::string* error) const;

    const std::string& Name() const { return name_; }
    int Channels() const { return channels_; }
    int SampleRate() const { return sample_rate_; }
    size_t Frames() const { return samples_.size() / static_cast<size_t>(channels_); }
    float Length() const { return static_cast<float>(Frames()) / static_cast<float>(sample_rate_); }
    const std::vector<float>& Samples() const { return samples_; }
    float Sample(size_t frame, int channel) const {
        return samples_[frame * static_cast<size_t>(channels_) + static_cast<size_t>(channel)];
    }

  private:
    AudioClip(std::string name, std::vector<float> samples, int channels, int sample_rate);

    std::string name_;
    std::vector<float> samples_;
    int channels_ = 1;
    int sample_rate_ = 48000;
};

}  // namespace engine

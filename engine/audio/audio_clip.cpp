/*
 * Creates sound clips from samples already in memory, through a factory that checks their shape
 * before the private constructor stores them.
 */
#include "engine/audio/audio_clip.h"

#include <utility>

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int sample_rate)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      channels_(channels),
      sample_rate_(sample_rate) {}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> interleaved,
                                                  int channels, int sample_rate) {
    // The channel test comes first so that the remainder never divides by zero. Five samples in
    // two channels leave 1 over and give null.
    if (channels < 1 || sample_rate < 1 || interleaved.size() % static_cast<size_t>(channels)) {
        return nullptr;
    }
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), std::move(interleaved), channels, sample_rate));
}

}  // namespace engine

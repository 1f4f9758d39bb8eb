#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

// Sums playing voices into interleaved stereo float. Voices play on groups; each group routes
// to the master and has its volume as an exposed parameter in decibels (default 0 dB).
// Thread-safe: the main thread plays and sets parameters while Mix runs on the audio thread.
class AudioMixer {
  public:
    using VoiceId = uint64_t;
    static constexpr VoiceId kNoVoice = 0;

    explicit AudioMixer(int sample_rate = 48000);

    int SampleRate() const { return sample_rate_; }

    // Adding a group again only renames its parameter. Group "" is the master itself: giving it
    // a parameter exposes the master volume, which applies on top of every group's.
    void AddGroup(const std::string& group, const std::string& exposed_volume_param);
    bool HasGroup(const std::string& group) const;
    // False for unknown parameter names.
    bool SetFloat(const std::string& param, float db);
    bool GetFloat(const std::string& param, float& db) const;

    // group "" is the master. Unknown group, null or empty clip: plays nothing, kNoVoice.
    VoiceId Play(std::shared_ptr<AudioClip> clip, const std::string& group, float volume,
                 bool loop);
    void Stop(VoiceId id);
    void StopAll();
    bool IsPlaying(VoiceId id) const;
    void SetVoiceVolume(VoiceId id, float volume);
    size_t PlayingCount() const;

    // Overwrites `frames` stereo frames: zeros, plus every voice at
    // 10^(group dB / 20) * voice volume. Clips of another rate are resampled linearly.
    // One-shots that reach their end are dropped.
    void Mix(float* interleaved_stereo, size_t frames);

  private:
    struct Group {
        std::string param;
        float db = 0;
    };
    struct Voice {
        VoiceId id = kNoVoice;
        std::shared_ptr<AudioClip> clip;
        std::string group;
        float volume = 1;
        bool loop = false;
        double position = 0;  // in clip frames
    };

    float GroupGain(const std::string& group) const;
    // Returns false when a one-shot ran out.
    bool MixVoice(Voice& voice, float gain, float* out, size_t frames) const;
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;

    const int sample_rate_;
    mutable std::mutex mutex_;
    std::map<std::string, Group> groups_;
    std::vector<Voice> voices_;
    VoiceId next_id_ = 1;
};

}  // namespace engine

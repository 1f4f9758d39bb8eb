/*
 * Mixes playing clips into a stereo float buffer, with a volume for each voice, a gain for its
 * group and a master gain from the group with the empty name. Play adds a voice, and each Mix
 * advances the voices by one block and removes those that have ended. The public methods lock one
 * mutex around the groups and voices, so control calls and mixing may come from different threads;
 * the private helpers expect it to be held already.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Amplitude decibels: 0 gives 1, -20 gives 0.1.
float DbToGain(float db) {
    return std::pow(10.0f, db / 20.0f);
}

}  // namespace

// A rate of at least 1 keeps the division in MixVoice valid.
AudioMixer::AudioMixer(int sample_rate) : sample_rate_(std::max(sample_rate, 1)) {}

void AudioMixer::AddGroup(const std::string& group, const std::string& exposed_volume_param) {
    std::lock_guard lock(mutex_);
    // Adding a group again changes its parameter name and keeps its level.
    groups_[group].param = exposed_volume_param;
}

bool AudioMixer::HasGroup(const std::string& group) const {
    std::lock_guard lock(mutex_);
    // The empty name stands for the master and is accepted without being added.
    return group.empty() || groups_.count(group) > 0;
}

bool AudioMixer::SetFloat(const std::string& param, float db) {
    std::lock_guard lock(mutex_);
    bool found = false;
    // Groups may share a parameter, so the loop goes on after a match and sets them all.
    for (auto& [name, group] : groups_) {
        if (group.param == param) {
            group.db = db;
            found = true;
        }
    }
    return found;
}

bool AudioMixer::GetFloat(const std::string& param, float& db) const {
    std::lock_guard lock(mutex_);
    for (const auto& [name, group] : groups_) {
        if (group.param == param) {
            db = group.db;
            return true;
        }
    }
    return false;
}

AudioMixer::VoiceId AudioMixer::Play(std::shared_ptr<AudioClip> clip, const std::string& group,
                                     float volume, bool loop) {
    std::lock_guard lock(mutex_);
    // A clip without frames is refused because a looping voice would wrap its position by a length
    // of zero.
    if (!clip || clip->Frames() == 0 || (!group.empty() && groups_.count(group) == 0)) {
        return kNoVoice;
    }
    Voice voice;
    voice.id = next_id_++;
    voice.clip = std::move(clip);
    voice.group = group;
    voice.volume = volume;
    voice.loop = loop;
    voices_.push_back(std::move(voice));
    return voices_.back().id;
}

void AudioMixer::Stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void AudioMixer::StopAll() {
    std::lock_guard lock(mutex_);
    voices_.clear();
}

bool AudioMixer::IsPlaying(VoiceId id) const {
    std::lock_guard lock(mutex_);
    return Find(id) != nullptr;
}

void AudioMixer::SetVoiceVolume(VoiceId id, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) {
        v->volume = volume;
    }
}

size_t AudioMixer::PlayingCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void AudioMixer::Mix(float* interleaved_stereo, size_t frames) {
    std::fill(interleaved_stereo, interleaved_stereo + frames * 2, 0.0f);
    std::lock_guard lock(mutex_);
    const float master = GroupGain("");
    // The predicate does the mixing as well: each voice adds its block to the buffer, and is
    // erased if it has nothing left to play.
    std::erase_if(voices_, [&](Voice& v) {
        // A voice without a group counts as 1 here, or the master gain would be applied to it
        // twice.
        const float gain = (v.group.empty() ? 1.0f : GroupGain(v.group)) * master * v.volume;
        return !MixVoice(v, gain, interleaved_stereo, frames);
    });
}

// A name that was never added gives a gain of 1, so the master has no effect until it is set up.
float AudioMixer::GroupGain(const std::string& group) const {
    const auto it = groups_.find(group);
    return it == groups_.end() ? 1.0f : DbToGain(it->second.db);
}

bool AudioMixer::MixVoice(Voice& voice, float gain, float* out, size_t frames) const {
    const AudioClip& clip = *voice.clip;
    const size_t length = clip.Frames();
    // A mono clip feeds its one channel to both sides; channels past the second are not heard.
    const int right = clip.Channels() > 1 ? 1 : 0;
    // Clip frames per output frame: a 24000 Hz clip in a 48000 Hz mixer moves on by 0.5.
    const double step = static_cast<double>(clip.SampleRate()) / sample_rate_;
    for (size_t i = 0; i < frames; ++i) {
        if (voice.position >= static_cast<double>(length)) {
            if (!voice.loop) {
                return false;
            }
            // Keeps the fraction, so a loop stays in time: with 100 frames, position 100.5 becomes
            // 0.5.
            voice.position = std::fmod(voice.position, static_cast<double>(length));
        }
        // Blends two neighbouring frames: position 3.25 takes 0.75 of frame 3 and 0.25 of frame 4.
        const auto a = static_cast<size_t>(voice.position);
        const float t = static_cast<float>(voice.position - static_cast<double>(a));
        // Past the last frame a one-shot fades towards silence and a loop towards its start.
        const size_t b = a + 1 < length ? a + 1 : 0;
        const float b_scale = a + 1 < length || voice.loop ? 1.0f : 0.0f;
        for (int ch = 0; ch < 2; ++ch) {
            const int src = ch == 0 ? 0 : right;
            const float s = clip.Sample(a, src) * (1 - t) + clip.Sample(b, src) * b_scale * t;
            out[i * 2 + static_cast<size_t>(ch)] += s * gain;
        }
        voice.position += step;
    }
    // A one-shot that ends exactly with the block is dropped now, so it no longer counts as
    // playing until the next Mix.
    return voice.loop || voice.position < static_cast<double>(length);
}

// The pointer leads into voices_, so use it before the lock is released or a voice is added or
// erased.
AudioMixer::Voice* AudioMixer::Find(VoiceId id) {
    auto it =
        std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    return it == voices_.end() ? nullptr : &*it;
}

const AudioMixer::Voice* AudioMixer::Find(VoiceId id) const {
    auto it =
        std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    return it == voices_.end() ? nullptr : &*it;
}

}  // namespace engine

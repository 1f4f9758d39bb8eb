/*
 * Starts and stops mixer voices for one component: voice_ holds what Play() started, with 0 for
 * none, and one_shots_ holds the rest. Awake fetches the mixer that the other methods use, so it
 * has to run first.
 */
#include "engine/core/audio_source.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

void AudioSource::Awake() {
    mixer_ = &Engine::Active().GetPlatform().Mixer();
}

void AudioSource::Start() {
    // Checked here rather than in Awake, so clip, group and volume can still be set after the
    // component is added.
    if (play_on_awake) {
        Play();
    }
}

void AudioSource::OnDestroy() {
    Stop();
}

void AudioSource::Play() {
    if (voice_ != 0) {
        mixer_->Stop(voice_);
        voice_ = 0;
    }
    if (clip) {
        voice_ = mixer_->Play(clip, group, volume, loop);
    }
}

void AudioSource::Stop() {
    if (voice_ != 0) {
        mixer_->Stop(voice_);
        voice_ = 0;
    }
    for (AudioMixer::VoiceId id : one_shots_) {
        mixer_->Stop(id);
    }
    one_shots_.clear();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> one_shot, float volume_scale) {
    if (!one_shot) {
        return;
    }
    // Forget finished one-shots so the list stays short.
    one_shots_.erase(
        std::remove_if(one_shots_.begin(), one_shots_.end(),
                       [this](AudioMixer::VoiceId id) { return !mixer_->IsPlaying(id); }),
        one_shots_.end());
    // The product is fixed at the start: volume 0.5 with scale 0.5 plays at 0.25.
    one_shots_.push_back(mixer_->Play(std::move(one_shot), group, volume * volume_scale, false));
}

bool AudioSource::IsPlaying() const {
    return voice_ != 0 && mixer_->IsPlaying(voice_);
}

void AudioSource::SetVolume(float v) {
    volume = v;
    if (voice_ != 0) {
        mixer_->SetVoiceVolume(voice_, v);
    }
}

}  // namespace engine

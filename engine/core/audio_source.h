#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"

namespace engine {

// Plays clips into the platform's mixer, routed to a mixer group ("" = master).
// Play() replaces what Play() started before; one-shots overlap freely and are silenced by
// Stop() too. A destroyed source stops its sounds.
class AudioSource : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1;
    std::string group;
    bool play_on_awake = false;

    void Play();
    void Stop();
    void PlayOneShot(std::shared_ptr<AudioClip> one_shot, float volume_scale = 1);
    // The clip started by Play() is still sounding.
    bool IsPlaying() const;
    // Changes the volume of what is sounding now and of later plays.
    void SetVolume(float v);

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    AudioMixer* mixer_ = nullptr;
    AudioMixer::VoiceId voice_ = 0;
    std::vector<AudioMixer::VoiceId> one_shots_;
};

}  // namespace engine

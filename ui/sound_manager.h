#pragma once

#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"

namespace engine {
class AudioClip;
class AudioMixer;
class AudioSource;
}  // namespace engine

// Volumes and the game's sounds: steps, captures, the match start, the menu music.
//
// The two volumes are fractions from 0 to 1, kept in the stored settings ("music_volume",
// "sfx_volume") and applied to the mixer in decibels on "MusicVol" and "SFXVol". A stored value
// outside 0..1 is brought back into it. The mixer,
// the sources and the clips are the scene's; every play call does nothing while the clip or
// source it needs is unset, so the game runs before the sounds exist.
class SoundManager : public engine::Singleton<SoundManager> {
  public:
    static constexpr const char* music_vol_key = "MusicVol";
    static constexpr const char* sfx_vol_key = "SFXVol";

    // The volumes read at start-up (0.5 until restored); the setters below do not change them.
    float music_volume = 0.5f;
    float sfx_volume = 0.5f;

    // Set in the scene. Null mixer: the platform's.
    engine::AudioMixer* mixer = nullptr;
    // Entry 0 plays the music-box tunes, entry 1 the crowd ambience.
    std::vector<engine::Ref<engine::AudioSource>> music;
    // Entry 0 plays steps, the drum and the start sound; entry 1 the grumbles.
    std::vector<engine::Ref<engine::AudioSource>> sfx;
    std::vector<std::shared_ptr<engine::AudioClip>> music_clips;
    std::shared_ptr<engine::AudioClip> crowd;
    std::vector<std::shared_ptr<engine::AudioClip>> steps;
    std::shared_ptr<engine::AudioClip> drum;
    std::vector<std::shared_ptr<engine::AudioClip>> grumble;
    std::shared_ptr<engine::AudioClip> start;

    void PlayStep();
    void PlayCapture();
    void PlayStart();
    void PlayMenu();
    void StopMenu();
    void SetMusicVolume(float percent);
    void SetSFXVolume(float percent);

    // A random tune every 15 to 20 whole seconds while the menu music runs.
    engine::Routine MusicBox();
    bool MusicBoxRunning() const { return musicbox; }

    // The smallest volume that is applied: the smallest positive float this machine keeps
    // (a denormal unless denormals flush to zero), so the logarithm stays finite.
    static float MinVolume();
    // 20 log10(p) for p clamped below by MinVolume().
    static float ToDecibels(float percent);
    // Into 0..1; not a number gives 0.
    static float ClampVolume(float percent);

  protected:
    void Awake() override { ClaimInstance(); }
    void Start() override;

  private:
    void ApplyVolume(float percent, const char* mixer_param, const char* settings_key);
    engine::AudioMixer* Mixer();
    engine::AudioSource* Source(const std::vector<engine::Ref<engine::AudioSource>>& list,
                                size_t index) const;

    bool musicbox = false;
    // To the board's visuals, whose steps and captures are heard.
    std::vector<engine::Connection> links_;
};

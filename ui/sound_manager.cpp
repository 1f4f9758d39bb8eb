/*
 * Keeps the two volumes and plays the match and menu sounds. Start restores the volumes and
 * subscribes to the board's visuals, whose events then lead to PlayStep and PlayCapture. Volume
 * changes run through ApplyVolume, which feeds the mixer and the store from one clamped value.
 * PlayMenu and StopMenu control the MusicBox routine through the shared musicbox flag, which the
 * routine checks after each wait.
 */
#include "ui/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/audio_mixer.h"
#include "engine/core/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/settings.h"
#include "presentation/visuals_manager.h"

namespace {

template <class T>
const T* Pick(const std::vector<T>& list) {
    // An empty list gives null and uses up no random number. Otherwise the result points into the
    // list, so it must be used before the list changes.
    if (list.empty()) {
        return nullptr;
    }
    return &list[static_cast<size_t>(
        engine::Random::Shared().Range(0, static_cast<int>(list.size())))];
}

}  // namespace

float SoundManager::MinVolume() {
    // Read through a volatile so the compiler cannot fold the test away: the answer depends
    // on the floating-point mode the program runs in.
    volatile float tiny = std::numeric_limits<float>::denorm_min();
    // Where denormals flush to zero this product is 0, and the smallest normal float is returned
    // instead.
    const float kept = tiny * 1.0f;
    return kept > 0 ? kept : std::numeric_limits<float>::min();
}

float SoundManager::ToDecibels(float percent) {
    // 1 gives 0 dB and 0.5 about -6 dB, while 0 is raised to the floor and gives several hundred
    // dB below zero instead of minus infinity. NaN would pass this test, so ApplyVolume clamps
    // before it calls.
    const float p = percent < MinVolume() ? MinVolume() : percent;
    return 20.0f * std::log10(p);
}

void SoundManager::Start() {
    if (engine::Settings* store = engine::Engine::Active().GetSettings()) {
        // A stored value is clamped here as well, because the screen manager reads these fields
        // for its bars.
        if (store->HasKey("music_volume")) {
            music_volume = ClampVolume(store->GetFloat("music_volume", music_volume));
        }
        if (store->HasKey("sfx_volume")) {
            sfx_volume = ClampVolume(store->GetFloat("sfx_volume", sfx_volume));
        }
    }
    // The setters store as well as apply, so a stored 1.7 is written back as 1, and a key that was
    // missing now holds the start value.
    SetMusicVolume(music_volume);
    SetSFXVolume(sfx_volume);
    if (VisualsManager* visuals = VisualsManager::instance.Get()) {
        links_.push_back(visuals->piece_set_down.Subscribe([this] { PlayStep(); }));
        links_.push_back(visuals->piece_captured.Subscribe([this] { PlayCapture(); }));
    }
}

engine::AudioMixer* SoundManager::Mixer() {
    // The platform's mixer is looked up on first use and kept; a mixer set by the scene is left as
    // it is.
    if (mixer == nullptr && engine::Engine::HasActive()) {
        mixer = &engine::Engine::Active().GetPlatform().Mixer();
    }
    return mixer;
}

float SoundManager::ClampVolume(float percent) {
    // NaN needs its own test, since std::clamp would hand it back unchanged.
    return std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 1.0f);
}

// The store keeps the fraction itself (0 stays 0); only the mixer needs the floor.
void SoundManager::ApplyVolume(float percent, const char* mixer_param, const char* settings_key) {
    const float p = ClampVolume(percent);
    if (engine::AudioMixer* m = Mixer()) {
        // A parameter the mixer does not know is logged, and the volume is still stored.
        if (!m->SetFloat(mixer_param, ToDecibels(p))) {
            engine::Log::Write(std::string("Mixer has no parameter ") + mixer_param);
        }
    }
    if (engine::Settings* store = engine::Engine::Active().GetSettings()) {
        store->SetFloat(settings_key, p);
    }
}

void SoundManager::SetMusicVolume(float percent) {
    ApplyVolume(percent, music_vol_key, "music_volume");
}

void SoundManager::SetSFXVolume(float percent) {
    ApplyVolume(percent, sfx_vol_key, "sfx_volume");
}

engine::AudioSource* SoundManager::Source(const std::vector<engine::Ref<engine::AudioSource>>& list,
                                          size_t index) const {
    // An index past the end and an unset reference both give null, so callers need one test.
    return index < list.size() ? list[index].Get() : nullptr;
}

void SoundManager::PlayStep() {
    // The clip is drawn before the source is looked up, so the random numbers advance the same
    // with or without a source.
    const auto* clip = Pick(steps);
    if (engine::AudioSource* source = Source(sfx, 0); source != nullptr && clip != nullptr) {
        source->PlayOneShot(*clip);
    }
}

void SoundManager::PlayCapture() {
    // The grumble is drawn first, so the draws stay in step with or without a drum.
    const auto* reaction = Pick(grumble);
    if (engine::AudioSource* source = Source(sfx, 0)) {
        source->PlayOneShot(drum, 3);
    }
    if (engine::AudioSource* source = Source(sfx, 1); source != nullptr && reaction != nullptr) {
        source->PlayOneShot(*reaction, 2);
    }
}

void SoundManager::PlayStart() {
    if (engine::AudioSource* source = Source(sfx, 0)) {
        source->PlayOneShot(start);
    }
}

void SoundManager::PlayMenu() {
    engine::Log::Debug("Playing menu");
    // The crowd starts at once, while the first tune comes only after the routine's first pause.
    StartRoutine(MusicBox());
    if (engine::AudioSource* ambience = Source(music, 1)) {
        ambience->clip = crowd;
        ambience->loop = true;
        ambience->Play();
    }
}

void SoundManager::StopMenu() {
    engine::Log::Debug("Stopped menu");
    // The routine sees the cleared flag at its next check, up to a second later; the sources are
    // stopped below so that the sound ends now.
    musicbox = false;
    engine::AudioSource* tunes = Source(music, 0);
    engine::AudioSource* ambience = Source(music, 1);
    if (tunes != nullptr) {
        tunes->loop = false;
    }
    if (ambience != nullptr) {
        ambience->loop = false;
    }
    if (tunes != nullptr) {
        tunes->Stop();
    }
    if (ambience != nullptr) {
        ambience->Stop();
    }
}

engine::Routine SoundManager::MusicBox() {
    if (musicbox) {
        co_await engine::NextFrame();
    }
    musicbox = true;
    while (musicbox) {
        const float pause = engine::Random::Shared().Range(15.0f, 20.0f);
        // Whole-second steps so that StopMenu is noticed within a second.
        for (float waited = 0; waited < pause; waited += 1) {
            co_await engine::Wait(1.0);
            if (!musicbox) {
                break;
            }
        }
        // The break above leaves only the waiting loop; this check keeps a tune from starting
        // after StopMenu.
        if (!musicbox) {
            break;
        }
        const auto* tune = Pick(music_clips);
        if (engine::AudioSource* source = Source(music, 0); source != nullptr && tune != nullptr) {
            // Play does not hold up the routine, so the next pause counts from the start of this
            // tune, not from its end.
            source->clip = *tune;
            source->Play();
        }
    }
    engine::Log::Debug("Music stopped");
}

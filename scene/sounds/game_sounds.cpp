#include "scene/sounds/game_sounds.h"

#include <chrono>
#include <future>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "engine/audio/audio_clip.h"
#include "engine/core/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "ui/sound_manager.h"

namespace {

// The voices and the tunes take a few tenths of a second to make; they are made on a thread
// of their own so that starting the game does not wait for them. Nothing asks for them in the
// first second: the crowd fades in late at worst, the first tune comes 15 s after the menu.
struct Slow {
    std::vector<std::shared_ptr<engine::AudioClip>> grumble;
    std::shared_ptr<engine::AudioClip> crowd;
    std::vector<std::shared_ptr<engine::AudioClip>> music_box;
};

// Below the main thread, so that on a machine with few cores the first frames are not slowed
// by sounds that are not needed yet. On Linux a thread's nice value is its own.
void YieldToTheGame() {
#ifdef __linux__
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
}

Slow MakeSlow() {
    YieldToTheGame();
    Slow s;
    for (int v = 0; v < sounds::kGrumbleVariants; ++v) {
        s.grumble.push_back(sounds::Grumble(v));
    }
    s.crowd = sounds::CrowdLoop();
    for (int t = 0; t < sounds::kTunes; ++t) {
        s.music_box.push_back(sounds::MusicBoxTune(t));
    }
    return s;
}

const std::shared_future<Slow>& SlowSounds() {
    static const std::shared_future<Slow> slow = std::async(std::launch::async, MakeSlow).share();
    return slow;
}

const GameSounds& QuickSounds() {
    static const GameSounds quick = [] {
        GameSounds s;
        for (int v = 0; v < sounds::kStepVariants; ++v) {
            s.steps.push_back(sounds::WoodKnock(v));
        }
        s.drum = sounds::Drum();
        s.start = sounds::HornCall();
        return s;
    }();
    return quick;
}

void GiveSlow(SoundManager& sound, const Slow& slow) {
    sound.grumble = slow.grumble;
    sound.crowd = slow.crowd;
    sound.music_clips = slow.music_box;
    // The menu music may have begun without its crowd.
    if (sound.MusicBoxRunning() && sound.music.size() > 1) {
        if (engine::AudioSource* ambience = sound.music[1].Get();
            ambience != nullptr && !ambience->IsPlaying()) {
            ambience->clip = sound.crowd;
            ambience->loop = true;
            ambience->Play();
        }
    }
}

// Hands the slow sounds over on the main thread once they are made, then retires.
class SlowSoundsArrival : public engine::Component {
  protected:
    void Update() override {
        if (SlowSounds().wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return;
        }
        if (SoundManager* sound = GetGameObject().GetComponent<SoundManager>()) {
            GiveSlow(*sound, SlowSounds().get());
        }
        SetEnabled(false);
    }
};

}  // namespace

const GameSounds& GetGameSounds() {
    static const GameSounds all = [] {
        GameSounds s = QuickSounds();
        const Slow& slow = SlowSounds().get();
        s.grumble = slow.grumble;
        s.crowd = slow.crowd;
        s.music_box = slow.music_box;
        return s;
    }();
    return all;
}

void GiveSounds(SoundManager& sound) {
    const GameSounds& quick = QuickSounds();
    sound.steps = quick.steps;
    sound.drum = quick.drum;
    sound.start = quick.start;
    if (SlowSounds().wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        GiveSlow(sound, SlowSounds().get());
    } else {
        sound.GetGameObject().AddComponent<SlowSoundsArrival>();
    }
}

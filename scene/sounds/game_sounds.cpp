#include "scene/sounds/game_sounds.h"

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

#include "engine/audio/audio_clip.h"
#include "engine/core/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "ui/sound_manager.h"

namespace {

// The voices and the tunes take a few tenths of a second to make; they are made on a thread
// of their own, begun once the first frame is out, so that starting the game neither waits for
// them nor shares a core with them. Nothing asks for them in the first second: the crowd fades
// in late at worst, the first tune comes 15 s after the menu.
struct Slow {
    std::vector<std::shared_ptr<engine::AudioClip>> grumble;
    std::shared_ptr<engine::AudioClip> crowd;
    std::vector<std::shared_ptr<engine::AudioClip>> music_box;
};

Slow MakeSlow() {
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

struct SlowStore {
    std::once_flag begun;
    std::atomic<bool> started{false};
    std::shared_future<Slow> sounds;
};

SlowStore& Store() {
    static SlowStore store;
    return store;
}

// Begins making them the first time it is asked.
const std::shared_future<Slow>& SlowSounds() {
    SlowStore& store = Store();
    std::call_once(store.begun, [&store] {
        store.sounds = std::async(std::launch::async, MakeSlow).share();
        store.started = true;
    });
    return store.sounds;
}

// Whether they are made, without beginning them.
bool SlowSoundsReady() {
    const SlowStore& store = Store();
    return store.started &&
           store.sounds.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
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

// Begins the slow sounds after the first frame, hands them over on the main thread once they
// are made, then retires.
class SlowSoundsArrival : public engine::Component {
  protected:
    void Update() override {
        if (++updates_ < 2) {
            return;  // the first frame is still to be drawn
        }
        SlowSounds();
        if (!SlowSoundsReady()) {
            return;
        }
        if (SoundManager* sound = GetGameObject().GetComponent<SoundManager>()) {
            GiveSlow(*sound, SlowSounds().get());
        }
        SetEnabled(false);
    }

  private:
    int updates_ = 0;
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
    if (SlowSoundsReady()) {
        GiveSlow(sound, SlowSounds().get());
    } else {
        sound.GetGameObject().AddComponent<SlowSoundsArrival>();
    }
}

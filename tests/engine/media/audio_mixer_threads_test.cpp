#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_mixer.h"

namespace engine {
namespace {

std::shared_ptr<AudioClip> Constant(float value, size_t frames) {
    return AudioClip::FromSamples("c", std::vector<float>(frames, value), 1, 48000);
}

// Mixes on its own thread, the way the audio device's callback does, until stopped; keeps the
// distinct levels it heard and whether any buffer was not one level throughout.
class AudioThread {
  public:
    explicit AudioThread(AudioMixer& mixer) : thread_([this, &mixer] { Run(mixer); }) {}
    ~AudioThread() { Stop(); }

    void Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    int Buffers() const { return buffers_; }
    bool Torn() const { return torn_; }
    std::set<float> Levels() const {
        std::lock_guard lock(mutex_);
        return levels_;
    }

  private:
    void Run(AudioMixer& mixer) {
        std::vector<float> out(2 * 256);
        while (!stop_) {
            mixer.Mix(out.data(), out.size() / 2);
            bool flat = true;
            for (float s : out) {
                flat = flat && s == out[0];
            }
            torn_ = torn_ || !flat;
            {
                std::lock_guard lock(mutex_);
                levels_.insert(out[0]);
            }
            ++buffers_;
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<int> buffers_{0};
    std::atomic<bool> torn_{false};
    mutable std::mutex mutex_;
    std::set<float> levels_;
    std::thread thread_;
};

// A bed that loops throughout and a second loop the main thread starts, stops, turns up and
// down and mutes by its group: every buffer is mixed from one state, so it is flat at one of
// the levels those states give.
TEST(EngineAudioMixerThreads, EachBufferMixesOneStateWhileTheMainThreadPlaysAndStops) {
    AudioMixer mixer;
    mixer.AddGroup("music", "MusicVol");
    mixer.AddGroup("sfx", "SFXVol");
    ASSERT_NE(mixer.Play(Constant(0.25f, 4096), "music", 1, true), AudioMixer::kNoVoice);
    AudioThread audio(mixer);
    const std::shared_ptr<AudioClip> tone = Constant(1, 1000);
    for (int round = 0; round < 3000 || audio.Buffers() < 300; ++round) {
        mixer.SetFloat("SFXVol", round % 7 == 0 ? -200.0f : 0.0f);
        const AudioMixer::VoiceId id = mixer.Play(tone, "sfx", 0.5f, true);
        mixer.SetVoiceVolume(id, round % 2 == 0 ? 0.5f : 0.25f);
        EXPECT_TRUE(mixer.IsPlaying(id));
        std::this_thread::yield();
        mixer.Stop(id);
        std::this_thread::yield();
    }
    mixer.StopAll();
    const int after_stop = audio.Buffers();
    while (audio.Buffers() < after_stop + 2) {
        std::this_thread::yield();
    }
    audio.Stop();

    EXPECT_FALSE(audio.Torn()) << "a buffer changed level part way";
    // The bed alone (or with the muted loop), with the loop at either volume, nothing.
    const std::set<float> allowed{0.25f, 0.75f, 0.5f, 0.0f};
    for (float level : audio.Levels()) {
        EXPECT_TRUE(allowed.count(level) > 0) << level;
    }
    EXPECT_TRUE(audio.Levels().count(0.0f)) << "silent once everything stopped";
    EXPECT_EQ(mixer.PlayingCount(), 0u);
}

}  // namespace
}  // namespace engine

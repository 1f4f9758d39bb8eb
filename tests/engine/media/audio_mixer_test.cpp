/*
 * Checks the mixer's output sample by sample, without an audio device. Each test starts clips on a
 * mixer of its own, pulls frames through Mix and compares them with levels worked out by hand.
 * Every pull moves the voices on, so the order of Mix calls matters within a test.
 */
#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::shared_ptr<AudioClip> Constant(float value, size_t frames, int rate = 48000) {
    return AudioClip::FromSamples("c", std::vector<float>(frames, value), 1, rate);
}

// The output is interleaved stereo: frame i has its left sample at 2 * i and its right one at 2 *
// i + 1.
std::vector<float> Mix(AudioMixer& mixer, size_t frames) {
    std::vector<float> out(frames * 2, 123.0f);  // garbage that Mix must overwrite
    mixer.Mix(out.data(), frames);
    return out;
}

float Peak(const std::vector<float>& v) {
    float peak = 0;
    for (float s : v) {
        peak = std::max(peak, std::abs(s));
    }
    return peak;
}

TEST(EngineAudio, MixerIdleWritesSilence) {
    AudioMixer mixer;
    EXPECT_EQ(Peak(Mix(mixer, 64)), 0);
}

TEST(EngineAudio, TwoOneShotsOnAHalvedGroupSumAtHalfLevel) {
    AudioMixer mixer;
    mixer.AddGroup("sfx", "SFXVol");
    // -6.02 dB is a factor of 10^(-6.02 / 20), about 0.50003, hence the loose tolerance below.
    ASSERT_TRUE(mixer.SetFloat("SFXVol", -6.02f));
    float db = 0;
    ASSERT_TRUE(mixer.GetFloat("SFXVol", db));
    EXPECT_FLOAT_EQ(db, -6.02f);
    mixer.Play(Constant(0.3f, 100), "sfx", 1, false);
    mixer.Play(Constant(0.5f, 50), "sfx", 1, false);
    const std::vector<float> out = Mix(mixer, 200);
    EXPECT_NEAR(Peak(out), (0.3f + 0.5f) * 0.5f, 1e-3f);
    EXPECT_NEAR(out[2 * 75], 0.3f * 0.5f, 1e-3f);  // only the longer one left
    EXPECT_EQ(out[2 * 150], 0);                    // both over
    EXPECT_EQ(mixer.PlayingCount(), 0u);
}

TEST(EngineAudio, VoiceAndMasterVolumesMultiply) {
    AudioMixer mixer;
    mixer.AddGroup("music", "MusicVol");
    // The group with the empty name is the master: its volume applies to the other groups' voices
    // as well.
    mixer.AddGroup("", "MasterVol");
    mixer.SetFloat("MusicVol", -20);
    mixer.SetFloat("MasterVol", 20 * std::log10(0.5f));
    const auto id = mixer.Play(Constant(1, 1000), "music", 0.5f, false);
    mixer.Play(Constant(1, 1000), "", 1, false);  // master only
    // The music voice gives 0.5 * 0.1 (-20 dB) * 0.5 = 0.025 and the other one 0.5, together
    // 0.525.
    EXPECT_NEAR(Mix(mixer, 1)[0], 0.5f * (0.1f * 0.5f + 1), 1e-5f);
    mixer.SetVoiceVolume(id, 0);
    EXPECT_NEAR(Mix(mixer, 1)[1], 0.5f, 1e-5f);
}

TEST(EngineAudio, UnknownNamesAreRefused) {
    AudioMixer mixer;
    mixer.AddGroup("sfx", "SFXVol");
    float db = 1;
    EXPECT_FALSE(mixer.SetFloat("Nope", -3));
    EXPECT_FALSE(mixer.GetFloat("Nope", db));
    // A failed GetFloat leaves the caller's value alone.
    EXPECT_EQ(db, 1);
    EXPECT_EQ(mixer.Play(Constant(1, 10), "nope", 1, false), AudioMixer::kNoVoice);
    EXPECT_EQ(mixer.Play(nullptr, "sfx", 1, false), AudioMixer::kNoVoice);
    EXPECT_EQ(mixer.Play(Constant(1, 0), "sfx", 1, false), AudioMixer::kNoVoice);
}

TEST(EngineAudio, LoopsKeepPlayingUntilStopped) {
    AudioMixer mixer;
    std::vector<float> ramp = {0.1f, 0.2f, 0.3f};
    const auto id = mixer.Play(AudioClip::FromSamples("r", ramp, 1, 48000), "", 1, true);
    // Seven frames of a three-frame clip wrap twice and end on the first sample of the third pass.
    const std::vector<float> out = Mix(mixer, 7);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(out[i * 2], ramp[i % 3]);
    }
    EXPECT_TRUE(mixer.IsPlaying(id));
    mixer.Stop(id);
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_EQ(Peak(Mix(mixer, 8)), 0);
}

TEST(EngineAudio, StereoClipKeepsItsSidesAndMonoFillsBoth) {
    AudioMixer mixer;
    mixer.Play(AudioClip::FromSamples("s", {0.25f, -0.5f}, 2, 48000), "", 1, false);
    mixer.Play(AudioClip::FromSamples("m", {0.125f}, 1, 48000), "", 1, false);
    const std::vector<float> out = Mix(mixer, 1);
    // Left is 0.25 + 0.125 and right -0.5 + 0.125; these values are exact in binary.
    EXPECT_FLOAT_EQ(out[0], 0.375f);
    EXPECT_FLOAT_EQ(out[1], -0.375f);
}

TEST(EngineAudio, SlowerClipIsResampledLinearly) {
    AudioMixer mixer(48000);
    const auto id =
        mixer.Play(AudioClip::FromSamples("r", {0, 0.5f, 1, 0.5f}, 1, 24000), "", 1, false);
    const std::vector<float> out = Mix(mixer, 10);
    // At half the mixer's rate each output frame moves half a source frame: frame 1 lies between 0
    // and 0.5, giving 0.25. Frame 7 lies past the last sample and blends it with silence, 0.5 to
    // 0.25; from frame 8 on the clip is over.
    const float expected[] = {0, 0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0};
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_NEAR(out[i * 2], expected[i], 1e-6f) << "frame " << i;
    }
    EXPECT_FALSE(mixer.IsPlaying(id));
}

}  // namespace
}  // namespace engine

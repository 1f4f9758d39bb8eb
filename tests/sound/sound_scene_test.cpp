// The sound manager as the game scene wires it: its clips, its sources on the two mixer
// groups, the menu's crowd, and a capture's two sounds on two sources, heard in the mix.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/audio_mixer.h"
#include "engine/core/audio_source.h"
#include "engine/platform/headless/headless_driver.h"
#include "scene/game_scene.h"
#include "scene/sounds/game_sounds.h"
#include "tests/support/scratch_dir.h"
#include "ui/sound_manager.h"

namespace fs = std::filesystem;

namespace {

double Rms(const std::vector<float>& v) {
    double sum = 0;
    for (float s : v) {
        sum += static_cast<double>(s) * s;
    }
    return v.empty() ? 0 : std::sqrt(sum / static_cast<double>(v.size()));
}

class SoundScene : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = tafl_test::ScratchDir("tafl_sound_scene");
        fs::remove_all(dir_);
        engine::Engine& engine = driver_.GetEngine();
        engine.OpenSettings(dir_.string());
        engine.GetSettings()->SetString("played_before", "true");
        GetGameSounds();  // made on their own thread: wait for them
        BuildGameScene(engine, GameSceneOptions{false, dir_.string(), false});
        driver_.Step(2);
        sound_ = SoundManager::instance.Get();
        ASSERT_NE(sound_, nullptr);
    }
    void TearDown() override { fs::remove_all(dir_); }

    engine::HeadlessDriver driver_{
        {1080, 1920}, 1.0 / 60.0, std::string(TAFL_SOURCE_DIR) + "/assets"};
    fs::path dir_;
    SoundManager* sound_ = nullptr;
};

TEST_F(SoundScene, TheManagerHasEveryClipAndTheMenuCrowdPlays) {
    const GameSounds& made = GetGameSounds();
    EXPECT_EQ(sound_->steps, made.steps);
    EXPECT_EQ(sound_->drum, made.drum);
    EXPECT_EQ(sound_->grumble, made.grumble);
    EXPECT_EQ(sound_->start, made.start);
    EXPECT_EQ(sound_->crowd, made.crowd);
    EXPECT_EQ(sound_->music_clips, made.music_box);
    ASSERT_EQ(sound_->music.size(), 2u);
    ASSERT_EQ(sound_->sfx.size(), 2u);
    // The menu is up: its crowd loops on the second music source.
    EXPECT_TRUE(sound_->music[1]->IsPlaying());
    EXPECT_TRUE(sound_->music[1]->loop);
    EXPECT_EQ(sound_->music[1]->clip, made.crowd);
    EXPECT_GT(Rms(driver_.GetPlatform().MixFor(1.0)), 0.005);
}

TEST_F(SoundScene, MusicAndEffectsGoThroughTheirOwnVolumes) {
    engine::HeadlessPlatform& platform = driver_.GetPlatform();
    sound_->SetMusicVolume(0);
    sound_->SetSFXVolume(1);
    EXPECT_LT(Rms(platform.MixFor(0.5)), 1e-6);  // the crowd is silenced
    sound_->PlayStep();
    EXPECT_GT(Rms(platform.MixFor(0.05)), 0.02);
    sound_->SetSFXVolume(0);
    sound_->PlayStep();
    EXPECT_LT(Rms(platform.MixFor(0.05)), 1e-6);
}

TEST_F(SoundScene, ACaptureSoundsTwoClipsOnTwoSources) {
    engine::HeadlessPlatform& platform = driver_.GetPlatform();
    sound_->StopMenu();
    sound_->SetSFXVolume(1);
    platform.MixFor(0.1);
    const size_t before = platform.Mixer().PlayingCount();
    sound_->PlayCapture();
    EXPECT_EQ(platform.Mixer().PlayingCount(), before + 2);
    const double both = Rms(platform.MixFor(0.3));
    EXPECT_GT(both, 0.05);
    // Silencing the first source (the drum's) leaves the second (the grumble) sounding, and
    // the other way round: one sound on each.
    sound_->PlayCapture();
    sound_->sfx[0]->Stop();
    EXPECT_EQ(platform.Mixer().PlayingCount(), before + 2);  // the first grumble and the new one
    const double grumbles = Rms(platform.MixFor(0.3));
    EXPECT_GT(grumbles, 0.005);
    EXPECT_LT(grumbles, both);
    sound_->sfx[1]->Stop();
    EXPECT_EQ(platform.Mixer().PlayingCount(), before);
}

}  // namespace

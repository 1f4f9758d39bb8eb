// Volumes in decibels and in the stored settings, the effects on their sources, the music box.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/settings.h"
#include "engine/platform/headless/headless_driver.h"
#include "tests/ui/ui_test_scene.h"
#include "ui/sound_manager.h"

namespace {

// One channel in which every sample equals level, so a mixed sample is the plain sum of each level
// times its gain. Half a second is 24000 frames.
std::shared_ptr<engine::AudioClip> Constant(float level, double seconds) {
    const auto frames = static_cast<size_t>(48000 * seconds);
    return engine::AudioClip::FromSamples("constant", std::vector<float>(frames, level), 1, 48000);
}

// A sound manager wired as the game wires it, on the headless mixer.
class SoundRig {
  public:
    explicit SoundRig(const std::filesystem::path& data_dir) : driver({1080, 1920}) {
        // Opened before the sound manager exists, because its start-up reads the stored volumes.
        driver.GetEngine().OpenSettings(data_dir.string());
        engine::AudioMixer& mixer = driver.GetPlatform().Mixer();
        mixer.AddGroup("Music", "MusicVol");
        mixer.AddGroup("SFX", "SFXVol");
        engine::GameObject& object = driver.GetScene().CreateObject("SoundManager");
        sound = &object.AddComponent<SoundManager>();
        sound->mixer = &mixer;
        // The order within a list counts: music[0] plays the tunes and music[1] the crowd. The two
        // effect sources let the two sounds of a capture play together.
        for (const char* group : {"Music", "Music", "SFX", "SFX"}) {
            auto& source = driver.GetScene()
                               .CreateObject("source", &object)
                               .AddComponent<engine::AudioSource>();
            source.group = group;
            (std::string(group) == "Music" ? sound->music : sound->sfx).emplace_back(source);
        }
        // After this step the stored volumes have been read and applied, so the settings, mixer
        // groups and sources must all be in place by now.
        driver.Step();
    }
    // An unknown parameter fails the test here; the 0 returned would otherwise pass for full
    // volume.
    float Db(const char* param) {
        float db = 0;
        EXPECT_TRUE(driver.GetPlatform().Mixer().GetFloat(param, db));
        return db;
    }
    engine::Settings& Store() { return *driver.GetEngine().GetSettings(); }

    engine::HeadlessDriver driver;
    SoundManager* sound = nullptr;
};

// With an empty data directory the volume falls back to 0.5, and 20 * log10(0.5) is -6.0206 dB.
TEST(SoundVolumes, FirstRunAppliesAndStoresOneHalf) {
    TempDir dir;
    SoundRig rig(dir.Path());
    EXPECT_FLOAT_EQ(rig.sound->music_volume, 0.5f);
    EXPECT_NEAR(rig.Db("MusicVol"), -6.0206f, 1e-3f);
    EXPECT_NEAR(rig.Db("SFXVol"), -6.0206f, 1e-3f);
    // No volume is negative, so a default of -1 shows whether the value was really written.
    EXPECT_FLOAT_EQ(rig.Store().GetFloat("music_volume", -1), 0.5f);
    EXPECT_FLOAT_EQ(rig.Store().GetFloat("sfx_volume", -1), 0.5f);
}

TEST(SoundVolumes, DecibelsAreTwentyLogTenOfTheFraction) {
    TempDir dir;
    SoundRig rig(dir.Path());
    // percent holds a fraction from 0 to 1, not a number up to 100: 0.1 gives 20 * -1 = -20 dB.
    const struct {
        float percent;
        float db;
    } cases[] = {{1, 0}, {0.5f, -6.0206f}, {0.1f, -20}, {0.01f, -40}};
    for (const auto& c : cases) {
        rig.sound->SetMusicVolume(c.percent);
        EXPECT_NEAR(rig.Db("MusicVol"), c.db, 1e-3f) << c.percent;
        EXPECT_FLOAT_EQ(rig.Store().GetFloat("music_volume", -1), c.percent);
    }
    // The field keeps what start-up read.
    EXPECT_FLOAT_EQ(rig.sound->music_volume, 0.5f);
}

TEST(SoundVolumes, ZeroIsStoredAsZeroWhileTheMixerGetsTheFloor) {
    TempDir dir;
    SoundRig rig(dir.Path());
    // The logarithm of 0 is minus infinity, so the mixer is given the decibels of MinVolume()
    // while the settings keep the exact 0.
    rig.sound->SetSFXVolume(0);
    EXPECT_EQ(rig.Store().GetFloat("sfx_volume", -1), 0);
    EXPECT_TRUE(std::isfinite(rig.Db("SFXVol")));
    // About -897 dB with denormals, -759 dB where they flush to zero.
    EXPECT_NEAR(rig.Db("SFXVol"), 20 * std::log10(SoundManager::MinVolume()), 0.01f);
    // Holds for both floors named above.
    EXPECT_LT(rig.Db("SFXVol"), -750);
}

TEST(SoundVolumes, StoredVolumesOutsideZeroToOneAreBroughtBack) {
    const struct {
        float stored;
        float volume;
    } cases[] = {{0, 0}, {-0.5f, 0}, {1.5f, 1}, {0.25f, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TempDir dir;
        {
            // The inner block destroys this store before the rig opens the same file, so two
            // stores do not hold it at once.
            engine::Settings store((dir.Path() / "settings.json").string());
            store.SetFloat("music_volume", c.stored);
            store.SetFloat("sfx_volume", c.stored);
        }
        SoundRig rig(dir.Path());
        EXPECT_FLOAT_EQ(rig.sound->music_volume, c.volume);
        EXPECT_FLOAT_EQ(rig.sound->sfx_volume, c.volume);
        // The corrected value is written back too: a stored 1.5 reads as 1 afterwards.
        EXPECT_FLOAT_EQ(rig.Store().GetFloat("music_volume", -1), c.volume);
        EXPECT_TRUE(std::isfinite(rig.Db("MusicVol")));
    }
}

TEST(SoundVolumes, ChangedVolumesAreRestoredOnTheNextRun) {
    TempDir dir;
    {
        // This rig must be gone before the second one opens the same directory, as between two
        // runs of the game.
        SoundRig rig(dir.Path());
        rig.sound->SetMusicVolume(0.3f);
        rig.sound->SetSFXVolume(0.8f);
    }
    SoundRig again(dir.Path());
    EXPECT_FLOAT_EQ(again.sound->music_volume, 0.3f);
    EXPECT_FLOAT_EQ(again.sound->sfx_volume, 0.8f);
    EXPECT_NEAR(again.Db("MusicVol"), 20 * std::log10(0.3f), 1e-3f);
    EXPECT_NEAR(again.Db("SFXVol"), 20 * std::log10(0.8f), 1e-3f);
}

TEST(SoundEffects, ACapturePlaysTwoOneShotsOnTwoSourcesAndAStepOne) {
    TempDir dir;
    SoundRig rig(dir.Path());
    // A fraction of 1 is 0 dB, so the group leaves the levels as they are; the first-run 0.5 would
    // halve the sums below.
    rig.sound->SetSFXVolume(1);
    rig.sound->drum = Constant(0.1f, 0.5);
    // With a single clip in each list, the choice of clip cannot change the result.
    rig.sound->grumble = {Constant(0.01f, 0.5)};
    rig.sound->steps = {Constant(0.05f, 0.5)};
    engine::AudioMixer& mixer = rig.driver.GetPlatform().Mixer();

    rig.sound->PlayCapture();
    EXPECT_EQ(mixer.PlayingCount(), 2u);
    // Drum at scale 3 plus grumble at scale 2, both at 0 dB.
    std::vector<float> mixed = rig.driver.GetPlatform().MixFor(0.01);
    // 0.1 * 3 + 0.01 * 2 = 0.32.
    EXPECT_NEAR(mixed[0], 0.1f * 3 + 0.01f * 2, 1e-4f);
    // A second capture overlaps the first instead of cutting it off.
    rig.sound->PlayCapture();
    // Just 0.01 s of the 0.5 s clips has been mixed, so the first two still count beside the two
    // new ones.
    EXPECT_EQ(mixer.PlayingCount(), 4u);
    mixer.StopAll();

    rig.sound->PlayStep();
    EXPECT_EQ(mixer.PlayingCount(), 1u);
    mixed = rig.driver.GetPlatform().MixFor(0.01);
    EXPECT_NEAR(mixed[0], 0.05f, 1e-4f);
}

TEST(SoundEffects, EveryPlayCallIsSilentWhileItsClipIsUnset) {
    TempDir dir;
    SoundRig rig(dir.Path());
    engine::LogCapture log(engine::LogLevel::Debug);
    rig.sound->PlayStep();
    rig.sound->PlayCapture();
    rig.sound->PlayStart();
    rig.sound->PlayMenu();
    // Longer than the longest first pause of 20 s, so the music box reaches the point of choosing
    // a tune while it has none.
    rig.driver.RunFor(21);
    EXPECT_EQ(rig.driver.GetPlatform().Mixer().PlayingCount(), 0u);
    rig.sound->StopMenu();
    rig.driver.RunFor(1.1);
    EXPECT_TRUE(log.Contains("Music stopped"));
}

TEST(SoundMusic, TheCrowdStartsAtOnceAndTheFirstTuneAfterWholeSeconds) {
    TempDir dir;
    SoundRig rig(dir.Path());
    rig.sound->crowd = Constant(0.01f, 0.5);
    rig.sound->music_clips = {Constant(0.02f, 30), Constant(0.03f, 30)};
    for (int32_t seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        // A second generator with the same seed foretells the pause PlayMenu will draw. It is
        // rounded up because the music box waits in whole seconds: a draw of 16.3 means 17.
        engine::Random draws(seed);
        const double pause = std::ceil(draws.Range(15.0f, 20.0f));
        engine::LogCapture log(engine::LogLevel::Debug);
        // Seeded directly before PlayMenu, since any draw in between would shift the sequence away
        // from the prediction.
        engine::Random::Shared().Seed(seed);
        rig.sound->PlayMenu();
        EXPECT_TRUE(log.Contains("Playing menu"));
        EXPECT_TRUE(rig.sound->music[1]->IsPlaying());
        EXPECT_TRUE(rig.sound->music[1]->loop);
        // The two runs bracket the start: no tune 0.1 s before the pause ends, a tune 0.1 s after
        // it.
        rig.driver.RunFor(pause - 0.1);
        EXPECT_FALSE(rig.sound->music[0]->IsPlaying());
        rig.driver.RunFor(0.2);
        EXPECT_TRUE(rig.sound->music[0]->IsPlaying());

        rig.sound->StopMenu();
        EXPECT_TRUE(log.Contains("Stopped menu"));
        EXPECT_FALSE(rig.sound->music[0]->IsPlaying());
        EXPECT_FALSE(rig.sound->music[1]->IsPlaying());
        // The sources fall silent at once, but the music box notices the stop at its next whole
        // second. Waiting 1.05 s also lets it end before the next seed starts it again.
        EXPECT_FALSE(log.Contains("Music stopped"));
        rig.driver.RunFor(1.05);
        EXPECT_TRUE(log.Contains("Music stopped"));
    }
}

TEST(SoundMusic, StoppingBeforeTheFirstPauseEndsPlaysNoTune) {
    TempDir dir;
    SoundRig rig(dir.Path());
    rig.sound->music_clips = {Constant(0.02f, 30)};
    engine::LogCapture log(engine::LogLevel::Debug);
    rig.sound->PlayMenu();
    // Shorter than the least pause of 15 s, so no tune can have begun.
    rig.driver.RunFor(5);
    rig.sound->StopMenu();
    // 30 s in all, past the longest pause; a music box still running would have started its tune
    // by now.
    rig.driver.RunFor(25);
    EXPECT_FALSE(rig.sound->music[0]->IsPlaying());
    EXPECT_FALSE(rig.sound->MusicBoxRunning());
    const auto lines = log.Lines();
    // Counted rather than searched for, so a second ending would fail as well.
    ASSERT_EQ(std::count(lines.begin(), lines.end(), "Music stopped"), 1);
}

}  // namespace

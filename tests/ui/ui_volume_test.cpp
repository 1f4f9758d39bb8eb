// The options panel's volume read-outs, and the volumes kept between runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/audio/audio_mixer.h"
#include "engine/core/engine.h"
#include "engine/core/settings.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "tests/ui/ui_test_scene.h"
#include "ui/sound_manager.h"
#include "ui/ui_manager.h"

namespace {

TEST(UiVolume, ReadoutIsTheWholePercentage) {
    const struct {
        float fraction;
        const char* text;
    } cases[] = {
        {0.5f, "50 %"},  {0.1590909f, "16 %"}, {0.154f, "15 %"},
        {0.25f, "25 %"}, {1, "100 %"},         {0, "0 %"},
        {0.001f, "0 %"}, {0.996f, "100 %"},    {std::numeric_limits<float>::denorm_min(), "0 %"},
        {1.5f, "100 %"}, {-0.2f, "0 %"},       {std::numeric_limits<float>::quiet_NaN(), "0 %"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VolumeReadout(c.fraction), c.text) << c.fraction;
    }
}

TEST(UiVolume, TheBarShowsWholePercentagesAndStoresItsOwnValue) {
    // Declared before the scene, so the folder is removed after the scene is destroyed.
    TempDir dir;
    UiTestScene scene(dir.Path());
    scene.Tap("Menu/Content/Column/Options");
    ASSERT_TRUE(scene.Shown("Options"));
    auto& bar = scene.Get<engine::Scrollbar>("Options/Music");
    auto& readout = scene.Get<engine::Label>("Options/Music/Value");
    engine::Settings& store = *scene.Driver().GetEngine().GetSettings();
    // The checks compare against bar.Value(), not against the tapped fraction, since the bar
    // itself turns a position into a value. The 0.0 tap covers silence, where a plain logarithm
    // would give minus infinity.
    for (float at : {0.3f, 0.61f, 0.999f, 0.0f, 0.47f}) {
        SCOPED_TRACE(at);
        scene.Tap("Options/Music", {at, 0.5f});
        const float value = bar.Value();
        EXPECT_EQ(readout.text, std::to_string(std::lround(value * 100)) + " %");
        // The fallback of -1 lies outside the volume range, so a key that was never stored fails
        // here.
        EXPECT_EQ(store.GetFloat("music_volume", -1), value);
        float db = 0;
        ASSERT_TRUE(scene.Driver().GetPlatform().Mixer().GetFloat(SoundManager::music_vol_key, db));
        EXPECT_TRUE(std::isfinite(db));
        EXPECT_NEAR(db, SoundManager::ToDecibels(value), 1e-3f);
    }
}

TEST(UiVolume, ReadoutsShowTheStoredVolumesAfterARestart) {
    TempDir dir;
    // Carried out of the first scene's block, which ends the first run before the second one opens
    // the same folder.
    float music = 0;
    {
        UiTestScene scene(dir.Path());
        EXPECT_EQ(scene.Get<engine::Label>("Options/Music/Value").text, "50 %");
        EXPECT_EQ(scene.Get<engine::Label>("Options/SFX/Value").text, "50 %");
        scene.Tap("Menu/Content/Column/Options");
        ASSERT_TRUE(scene.Shown("Options"));
        EXPECT_FLOAT_EQ(scene.Get<engine::Scrollbar>("Options/Music").Value(), 0.5f);

        scene.Tap("Options/Music", {0.7f, 0.5f});
        music = scene.Get<engine::Scrollbar>("Options/Music").Value();
        // Proves the tap moved the bar off its default. Otherwise the checks after the restart
        // could pass on the default alone.
        EXPECT_GT(music, 0.5f);
        scene.Tap("Options/SFX", {0.0f, 0.5f});  // all the way down
        EXPECT_EQ(scene.Get<engine::Scrollbar>("Options/SFX").Value(), 0);
        EXPECT_EQ(scene.Get<engine::Label>("Options/SFX/Value").text, "0 %");
    }
    UiTestScene again(dir.Path());
    EXPECT_EQ(again.Get<engine::Label>("Options/Music/Value").text, VolumeReadout(music));
    EXPECT_FLOAT_EQ(again.Get<engine::Scrollbar>("Options/Music").Value(), music);
    EXPECT_EQ(again.Get<engine::Label>("Options/SFX/Value").text, "0 %");
    EXPECT_EQ(SoundManager::instance->sfx_volume, 0);
    EXPECT_EQ(again.Get<engine::Scrollbar>("Options/SFX").Value(), 0);
}

}  // namespace

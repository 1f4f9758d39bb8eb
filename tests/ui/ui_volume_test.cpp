// The options panel's volume read-outs, and the volumes kept between runs.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "tests/ui/ui_test_scene.h"
#include "ui/sound_manager.h"
#include "ui/ui_manager.h"

namespace {

TEST(UiVolume, ReadoutIsTheFractionTimesAHundredWithTheDigitsItNeeds) {
    const struct {
        float fraction;
        const char* text;
    } cases[] = {
        {0.5f, "50%"},
        {0.123456f, "12.3456%"},
        {0.25f, "25%"},
        {1, "100%"},
        {0, "0%"},
        {0.001f, "0.1%"},
        {std::numeric_limits<float>::denorm_min(), "1.401298E-43%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VolumeReadout(c.fraction), c.text) << c.fraction;
    }
}

TEST(UiVolume, ReadoutsShowTheStoredVolumesAfterARestart) {
    TempDir dir;
    float music = 0;
    {
        UiTestScene scene(dir.Path());
        EXPECT_EQ(scene.Get<engine::Label>("Options/Music/Value").text, "50%");
        EXPECT_EQ(scene.Get<engine::Label>("Options/SFX/Value").text, "50%");
        scene.Tap("Menu/Content/Column/Options");
        ASSERT_TRUE(scene.Shown("Options"));
        EXPECT_FLOAT_EQ(scene.Get<engine::Scrollbar>("Options/Music").Value(), 0.5f);

        scene.Tap("Options/Music", {0.7f, 0.5f});
        music = scene.Get<engine::Scrollbar>("Options/Music").Value();
        EXPECT_GT(music, 0.5f);
        EXPECT_EQ(scene.Get<engine::Label>("Options/Music/Value").text, VolumeReadout(music));
        scene.Tap("Options/SFX", {0.0f, 0.5f});  // all the way down
        EXPECT_EQ(scene.Get<engine::Scrollbar>("Options/SFX").Value(), 0);
        EXPECT_EQ(scene.Get<engine::Label>("Options/SFX/Value").text, "0%");
    }
    UiTestScene again(dir.Path());
    EXPECT_EQ(again.Get<engine::Label>("Options/Music/Value").text, VolumeReadout(music));
    EXPECT_FLOAT_EQ(again.Get<engine::Scrollbar>("Options/Music").Value(), music);
    // The stored 0 is the clamp value, shown in exponent form.
    EXPECT_EQ(again.Get<engine::Label>("Options/SFX/Value").text,
              VolumeReadout(SoundManager::MinVolume()));
    EXPECT_FLOAT_EQ(SoundManager::instance->sfx_volume, SoundManager::MinVolume());
}

}  // namespace

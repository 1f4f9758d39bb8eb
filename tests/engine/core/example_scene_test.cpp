#include <gtest/gtest.h>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/label.h"
#include "engine/ui/toggle.h"
#include "tests/engine/core/example_scene.h"

namespace engine {
namespace {

using Events = std::vector<std::string>;

TEST(EngineExampleScene, RunsHeadlessAndAnswersWorldAndUiPresses) {
    HeadlessDriver driver({1080, 1920}, 0.05);
    ExampleDirector& director = BuildExampleScene(driver.GetEngine());
    driver.RunFor(0.6);
    EXPECT_EQ(director.events, Events{"intro done"});

    // A press on square (3, 1) of the board.
    const Vec2 square = Camera::Main()->WorldToScreen({3.5f, 1.5f, 0});
    driver.Tap(square);
    EXPECT_EQ(director.events.back(), "picked 3_1");
    EXPECT_EQ(director.status->text, "Picked 3_1");
    EXPECT_EQ(driver.GetPlatform().Mixer().PlayingCount(), 1u);
    driver.Step(5);
    EXPECT_EQ(director.events.back(), "lifted");

    // The bar at the bottom holds the controls; presses there never reach the board.
    const size_t before = director.events.size();
    driver.Tap({270, 1920 - 150 - 60});  // Reset
    driver.Tap({810, 1920 - 150 - 60});  // Sound
    EXPECT_EQ(Events(director.events.begin() + static_cast<long>(before), director.events.end()),
              (Events{"reset", "sound off"}));
    EXPECT_FALSE(director.sound_toggle->IsOn());

    driver.Tap({540, 90});  // open the drop-down at the top
    ASSERT_TRUE(director.size_choice->IsOpen());
    const Rect row = director.size_choice->RowRect(1);
    driver.Tap({540, row.y + row.h / 2});
    EXPECT_EQ(director.events.back(), "size 1");

    driver.RunFor(2.0);
    EXPECT_GE(director.ticks, 2);
    const DrawList& frame = driver.GetPlatform().LastPresented();
    EXPECT_GE(frame.world.size(), 26u);  // 25 tiles and the marker, maybe dust
    EXPECT_FALSE(frame.overlay.empty());
}

}  // namespace
}  // namespace engine

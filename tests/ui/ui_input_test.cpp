// A press that lands on a control belongs to the screens: the board beneath never sees it.
#include <gtest/gtest.h>

#include "engine/ui/control.h"
#include "match/game_manager.h"
#include "tests/ui/ui_test_scene.h"
#include "ui/ui_manager.h"

namespace {

// Checks which presses reach the board by comparing the world's count of presses before and after
// a tap. StartLocalMatch opens a match first, and At turns a control's path into a screen point to
// tap. The cases open one panel at a time and close everything again, so that no panel left over
// can swallow the next press.
class UiInput : public testing::Test {
  protected:
    TempDir dir;
    UiTestScene scene{dir.Path()};

    void StartLocalMatch() {
        scene.Tap("Menu/Content/Column/Play Local");
        scene.Tap("Set-up/Begin");
        ASSERT_TRUE(scene.Shown("Game"));
        ASSERT_TRUE(scene.Gm().game_active);
    }
    // The fraction runs across the control, so {0.5, 0.3} is halfway along its width and 0.3 along
    // its height. This picks a spot away from the buttons or on them.
    engine::Vec2 At(const std::string& path, engine::Vec2 fraction = {0.5f, 0.5f}) {
        return scene.ScreenPoint(scene.Get<engine::Control>(path), fraction);
    }
};

TEST_F(UiInput, EmptyGameScreenLetsPressesThroughEvenOverTheFadedTurnBanner) {
    StartLocalMatch();
    const int before = scene.World().world_downs;
    scene.TapAt({540, 1100});  // the middle of the board
    scene.TapAt(At("Game/Turn"));
    // Both presses must count. The banner's object stays active when it has faded, so it has to
    // let presses pass by itself.
    EXPECT_EQ(scene.World().world_downs, before + 2);
}

TEST_F(UiInput, PressesOnControlsAndModalPanelsNeverReachTheBoard) {
    StartLocalMatch();
    const struct {
        const char* what;
        std::function<void()> open;
        // A function, not a point: the place is worked out after the panel has been opened and a
        // frame has run.
        std::function<engine::Vec2()> where;
    } cases[] = {
        {"the Resign button", [] {}, [&] { return At("Game/Resign"); }},
        {"the resign question", [&] { scene.Ui().ToggleResign(true); },
         [&] {
             return At("Resign Panel/Card", {0.5f, 0.3f});
         }},
        {"beside the resign question", [&] { scene.Ui().ToggleResign(true); },
         [] {
             // Off the card, yet the press must still stop at the screens while the question is
             // open.
             return engine::Vec2{540, 1700};
         }},
        {"the Options button", [] {}, [&] { return At("Game/Options"); }},
        {"the options panel", [&] { scene.Ui().ToggleOptions(true); },
         [&] {
             return At("Options", {0.5f, 0.2f});
         }},
        {"beside the options panel", [&] { scene.Ui().ToggleOptions(true); },
         [] {
             return engine::Vec2{540, 1800};
         }},
        {"the rules panel", [&] { scene.Ui().ToggleRules(true); },
         [&] {
             return At("Rules", {0.5f, 0.5f});
         }},
        {"the result banner", [&] { scene.Ui().ShowFinish(0); },
         [&] { return At("Game/Result/Card"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        scene.Driver().Step();
        // Read after the panel is open, so only the tap below can make a difference.
        const int before = scene.World().world_downs;
        scene.TapAt(c.where());
        EXPECT_EQ(scene.World().world_downs, before);
        // Closes everything whichever case ran, as a tap may itself have opened a panel, like the
        // one on the Options button.
        scene.Ui().ToggleResign(false);
        scene.Ui().HideModals();
        scene.Object("Game/Result").SetActive(false);
        scene.Ui().StopAllRoutines();
        scene.Driver().Step();
    }
    // The board still takes presses once everything is closed.
    const int before = scene.World().world_downs;
    scene.TapAt({540, 1100});
    // Shows that the counter still works; if it had stopped counting, every case above would pass
    // for nothing.
    EXPECT_EQ(scene.World().world_downs, before + 1);
}

// Both ways out, a press beside the card and the No button, must leave the match running.
TEST_F(UiInput, TappingBesideTheResignQuestionClosesItWithoutResigning) {
    StartLocalMatch();
    scene.Tap("Game/Resign");
    ASSERT_TRUE(scene.Shown("Resign Panel"));
    scene.TapAt({540, 1750});
    EXPECT_FALSE(scene.Shown("Resign Panel"));
    EXPECT_TRUE(scene.Gm().game_active);
    scene.Tap("Game/Resign");
    scene.Tap("Resign Panel/Card/No");
    EXPECT_FALSE(scene.Shown("Resign Panel"));
    EXPECT_TRUE(scene.Gm().game_active);
}

}  // namespace

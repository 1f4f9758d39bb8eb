// The Escape key: it closes the dialog on top, or in a match asks whether to leave it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/keys.h"
#include "engine/ui/dropdown.h"
#include "match/game_manager.h"
#include "tests/ui/ui_test_scene.h"
#include "ui/ui_manager.h"

namespace {

using State = GameManager::PlayerState;

// Every panel a press can open, and whether it is up.
const std::vector<std::string> kPanels = {"Question", "Message",      "Rules",
                                          "Options",  "Set-up",       "Alias",
                                          "Loading",  "Resign Panel", "Click Capture"};

class UiEscape : public testing::Test {
  protected:
    TempDir dir;
    // Declared after dir because it is built on that path; members are destroyed in reverse, so
    // the scene goes before its directory.
    UiTestScene scene{dir.Path()};

    // Sends the key through the driver, so the input handling is tested along with the interface's
    // own Escape.
    void Escape() { scene.Driver().Key(engine::keys::kEscape); }
    // The result follows the order of kPanels, not the order of opening, so the expected lists
    // must be written in that order. Comparing whole lists also catches a panel that should have
    // closed.
    std::vector<std::string> Open() {
        std::vector<std::string> open;
        for (const std::string& panel : kPanels) {
            if (scene.Shown(panel))
                open.push_back(panel);
        }
        return open;
    }
    // Begins with whatever the set-up offers by default.
    void StartLocalMatch() {
        scene.Tap("Menu/Content/Column/Play Local");
        scene.Tap("Set-up/Begin");
        ASSERT_TRUE(scene.Gm().game_active);
    }
};

TEST_F(UiEscape, ClosesTheOpenDialogOfTheMenu) {
    const struct {
        const char* what;
        std::function<void()> open;
        std::vector<std::string> shown;
    } cases[] = {
        {"the rules", [&] { scene.Tap("Menu/Content/Column/Rules"); }, {"Rules", "Click Capture"}},
        {"the options",
         [&] { scene.Tap("Menu/Content/Column/Options"); },
         {"Options", "Click Capture"}},
        {"the set-up",
         [&] { scene.Tap("Menu/Content/Column/Play AI"); },
         {"Set-up", "Click Capture"}},
        {"the secret",
         [&] { scene.Tap("Menu/Content/Column/Crown"); },
         {"Message", "Click Capture"}},
        {"the alias, typing in its field",
         [&] {
             // Opened by a direct call, with no tap on the menu. The tap and the typing then put
             // the focus in the field, and Escape must still close the dialog from there.
             scene.Ui().ShowAliasUI();
             scene.Driver().Step();
             scene.Tap("Alias/Card/Field");
             scene.Driver().Type("Bo");
         },
         {"Alias"}},
        {"the waiting overlay", [&] { scene.Ui().Loading("Searching ..."); }, {"Loading"}},
        {"the rules opened from the options",
         [&] {
             // The rules take the place of the options, so one Escape leads back to the menu and
             // not to the options.
             scene.Tap("Menu/Content/Column/Options");
             scene.Tap("Options/Rules");
         },
         {"Rules", "Click Capture"}},
    };
    // All cases share one scene, so each must leave the menu bare for the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        // The waiting overlay is opened by a direct call, so a frame passes before the panels are
        // read.
        scene.Driver().Step();
        ASSERT_EQ(Open(), c.shown);
        Escape();
        EXPECT_EQ(Open(), std::vector<std::string>{});
        EXPECT_TRUE(scene.Shown("Menu"));
        EXPECT_EQ(scene.Gm().state, State::Menu);
    }
    // Nothing open: nothing happens.
    EXPECT_FALSE(scene.Ui().Escape());
    Escape();
    EXPECT_EQ(Open(), std::vector<std::string>{});
    EXPECT_TRUE(scene.Shown("Menu"));
}

TEST_F(UiEscape, AnOpenMapListClosesFirstThenTheSetUp) {
    scene.Tap("Menu/Content/Column/Play AI");
    auto& list = scene.Get<engine::Dropdown>("Set-up/Map Page/Map");
    // Kept to show that closing the list by Escape does not change the choice.
    const std::string chosen = list.CaptionText();
    scene.Tap("Set-up/Map Page/Map");
    ASSERT_TRUE(list.IsOpen());
    Escape();
    EXPECT_FALSE(list.IsOpen());
    EXPECT_TRUE(scene.Shown("Set-up")) << "only the list closes";
    EXPECT_EQ(list.CaptionText(), chosen);
    // The list took the first press; with it closed, the second reaches the set-up.
    Escape();
    EXPECT_FALSE(scene.Shown("Set-up"));
}

TEST_F(UiEscape, InAMatchClosesTheDialogOrAsksWhetherToLeave) {
    // The same match runs through the whole test, so a dialog that ended it would break the later
    // steps too.
    StartLocalMatch();
    const struct {
        const char* what;
        std::function<void()> open;
        std::vector<std::string> shown;
    } cases[] = {
        {"the options", [&] { scene.Tap("Game/Options"); }, {"Options", "Click Capture"}},
        {"the rules",
         [&] {
             scene.Tap("Game/Options");
             scene.Tap("Options/Rules");
         },
         {"Rules", "Click Capture"}},
        {"the resign question", [&] { scene.Tap("Game/Resign"); }, {"Resign Panel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        // The resign question comes up without Click Capture, unlike the options and the rules.
        ASSERT_EQ(Open(), c.shown);
        Escape();
        EXPECT_EQ(Open(), std::vector<std::string>{});
        EXPECT_TRUE(scene.Gm().game_active) << "the match goes on";
    }

    // With nothing open it asks whether to leave; a second Escape is "no".
    Escape();
    EXPECT_EQ(Open(), std::vector<std::string>{"Resign Panel"});
    Escape();
    EXPECT_EQ(Open(), std::vector<std::string>{});
    EXPECT_TRUE(scene.Gm().game_active);
    // The second press answered "no", so this third one asks again, and Yes then ends the match.
    Escape();
    scene.Tap("Resign Panel/Card/Yes");
    EXPECT_FALSE(scene.Gm().game_active);

    // Over the result there is nothing to leave but by its Menu button.
    ASSERT_TRUE(scene.Shown("Game/Result"));
    Escape();
    EXPECT_EQ(Open(), std::vector<std::string>{});
    EXPECT_TRUE(scene.Shown("Game/Result"));
    // The match is no longer active, yet the state stays Game while the result is up, so Escape
    // must look at more than the state before it asks about leaving.
    EXPECT_EQ(scene.Gm().state, State::Game);
}

TEST(UiEscapeFirstStart, ClosesTheRulesPromptAndItsInputLayer) {
    TempDir dir;
    // Without an earlier game the scene starts with the question already up.
    UiTestScene scene(dir.Path(), /*played_before=*/false);
    ASSERT_TRUE(scene.Shown("Question"));
    scene.Driver().Key(engine::keys::kEscape);
    EXPECT_FALSE(scene.Shown("Question"));
    // The input layer has to go with the question; dismissing it also counts as declining, so the
    // rules stay closed.
    EXPECT_FALSE(scene.Shown("Click Capture"));
    EXPECT_FALSE(scene.Shown("Rules"));
}

}  // namespace

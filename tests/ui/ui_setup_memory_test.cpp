// The set-up screen's choices kept between runs in the stored settings.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "boards/components/maps.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "match/game_manager.h"
#include "rules/components/board_manager.h"
#include "scene/ui_art/ui_behaviours.h"
#include "tests/ui/ui_test_scene.h"
#include "ui/game_settings.h"

namespace {

// The name is used twice, for the row and for the toggle in it: "Custom" gives "Set-up/Rules
// Page/Custom row/Custom".
engine::Toggle& RuleToggle(UiTestScene& scene, const std::string& name) {
    return scene.Get<engine::Toggle>("Set-up/Rules Page/" + name + " row/" + name);
}

// The first tap opens the list, the second hits the middle of the row. The row's rect is used
// directly as screen pixels, which holds only while the canvas scale is 1. A failed ASSERT ends
// this helper, not the calling test.
void ChooseMap(UiTestScene& scene, int index) {
    auto& dropdown = scene.Get<engine::Dropdown>("Set-up/Map Page/Map");
    scene.Tap("Set-up/Map Page/Map");
    const engine::Rect row = dropdown.RowRect(index);
    scene.TapAt({row.x + row.w * 0.5f, row.y + row.h * 0.5f});
    ASSERT_EQ(dropdown.Value(), index);
}

TEST(UiSetUpMemory, TheChoicesOfOneRunAreTheNextRunsStart) {
    // Declared before the scenes, so it is destroyed after them and the folder outlives the engine
    // that uses it.
    TempDir dir;
    Tafl::Rules chosen;
    std::string map;
    {
        // The block ends the first run: this scene is gone before the second one opens the same
        // folder, and only the stored settings connect the two.
        UiTestScene scene(dir.Path());
        scene.Tap("Menu/Content/Column/Play AI");
        ChooseMap(scene, 2);
        map = scene.Settings().current->name;
        // Just short of the right end, so the tap stays within the slider; the second run expects
        // the full value of 1 from it.
        scene.Tap("Set-up/Map Page/Difficulty/Slider", {0.999f, 0.5f});
        scene.Tap("Set-up/Map Page/Side/Defenders");
        scene.Tap("Set-up/Rules Tab");
        scene.Tap("Set-up/Rules Page/Custom row/Custom");
        scene.Tap("Set-up/Rules Page/Shield Wall row/Shield Wall");
        scene.Tap("Set-up/Rules Page/Corner Exit row/Corner Exit");
        // The expected rules are built from a copy of the map's own with the two tapped flags
        // turned over. This counts on the taps leaving current->rules as it was: a map without
        // shield walls gives false here and true after the flip, like the toggle.
        chosen = scene.Settings().current->rules;
        chosen.shield_wall = !chosen.shield_wall;
        chosen.corner_exit = !chosen.corner_exit;
        scene.Tap("Set-up/Close");
        ASSERT_FALSE(scene.Shown("Set-up"));

        // Within the run too: the hand-set rules are there when the screen opens again.
        scene.Tap("Menu/Content/Column/Play AI");
        EXPECT_TRUE(RuleToggle(scene, "Custom").IsOn());
        EXPECT_EQ(RuleToggle(scene, "Shield Wall").IsOn(), chosen.shield_wall);
        scene.Tap("Set-up/Close");
    }
    UiTestScene scene(dir.Path());
    scene.Tap("Menu/Content/Column/Play AI");
    GameSettings& settings = scene.Settings();
    EXPECT_EQ(scene.Get<engine::Dropdown>("Set-up/Map Page/Map").CaptionText(), map);
    EXPECT_EQ(settings.current->name, map);
    EXPECT_FLOAT_EQ(settings.ai_difficulty, 1);
    EXPECT_FLOAT_EQ(scene.Get<engine::Slider>("Set-up/Map Page/Difficulty/Slider").Value(), 1);
    EXPECT_EQ(scene.Get<engine::Label>("Set-up/Map Page/Difficulty/Level").text, "Expert");
    // Team 1 is the defenders, 0 the attackers, and -1 stands for a side left to chance.
    EXPECT_EQ(settings.team, 1);
    EXPECT_TRUE(RuleToggle(scene, "Custom").IsOn());
    EXPECT_TRUE(RuleToggle(scene, "Corner Exit").interactable);
    scene.Tap("Set-up/Begin");
    ASSERT_TRUE(BoardManager::instance->board);
    EXPECT_EQ(BoardManager::instance->board->name, map);
    // Compares the whole set of rules, so the flags not touched by hand must still be those of the
    // map.
    EXPECT_EQ(BoardManager::instance->board->rules, chosen);
    EXPECT_EQ(scene.Gm().player_team, 1);
    ASSERT_TRUE(scene.Gm().ai);
    EXPECT_FLOAT_EQ(scene.Gm().ai->difficulty, 1);
}

TEST(UiSetUpMemory, TheRememberedSideIsTheChosenButton) {
    TempDir dir;
    {
        // The store lives in its own block so that it is closed before the scene reads the file.
        // Only the side is written; the other choices have no stored value.
        engine::Settings store((dir.Path() / "settings.json").string());
        store.SetString("setup_side", "attackers");
    }
    UiTestScene scene(dir.Path());
    scene.Tap("Menu/Content/Column/Play AI");
    scene.Driver().Step();
    EXPECT_EQ(scene.Settings().team, 0);
    auto& row = scene.Get<ChoiceRow>("Set-up/Map Page/Side");
    // Buttons and teams are numbered differently: team 0 is the button at index 1.
    EXPECT_EQ(row.Chosen(), 1);
    EXPECT_EQ(row.buttons[1]->sprite, row.chosen[1]);
    EXPECT_EQ(row.buttons[0]->sprite, row.normal[0]);
}

TEST(UiSetUpMemory, StoredValuesThatMeanNothingAreIgnored) {
    // Each case writes its bad values before the scene exists, then checks what the opened screen
    // fell back to. A new stored choice needs a case here for each way its value can be of the
    // wrong type or out of range.
    const struct {
        const char* what;
        std::function<void(engine::Settings&)> store;
        std::function<void(UiTestScene&)> check;
    } cases[] = {
        {"a map that is gone", [](engine::Settings& s) { s.SetString("setup_map", "Atlantis"); },
         [](UiTestScene& scene) {
             EXPECT_EQ(scene.Settings().current->name, scene.Catalogue().GetMapNames()[0]);
         }},
        {"a map name that is a number", [](engine::Settings& s) { s.SetFloat("setup_map", 3); },
         [](UiTestScene& scene) {
             EXPECT_EQ(scene.Settings().current->name, scene.Catalogue().GetMapNames()[0]);
         }},
        {"custom rules neither true nor false",
         [](engine::Settings& s) {
             // The shield wall flag is valid by itself, but without a valid "true" for custom
             // rules it must not count, so the toggle shows the map's own rule.
             s.SetString("setup_custom_rules", "yes");
             s.SetString("setup_shield_wall", "true");
         },
         [](UiTestScene& scene) {
             EXPECT_FALSE(RuleToggle(scene, "Custom").IsOn());
             EXPECT_EQ(RuleToggle(scene, "Shield Wall").IsOn(),
                       scene.Settings().current->rules.shield_wall);
         }},
        {"rule flags that are no flags",
         [](engine::Settings& s) {
             // Here custom rules are validly on, so each flag is judged separately: an unknown
             // word or a number, even 1, leaves that rule as the map has it.
             s.SetString("setup_custom_rules", "true");
             s.SetString("setup_enclosure", "maybe");
             s.SetFloat("setup_corner_exit", 1);
         },
         [](UiTestScene& scene) {
             const Tafl::Rules& own = scene.Settings().current->rules;
             EXPECT_TRUE(RuleToggle(scene, "Custom").IsOn());
             EXPECT_EQ(RuleToggle(scene, "Enclosure").IsOn(), own.enclosure);
             EXPECT_EQ(RuleToggle(scene, "Corner Exit").IsOn(), own.corner_exit);
         }},
        {"a difficulty above the slider",
         [](engine::Settings& s) { s.SetFloat("setup_difficulty", 7); },
         [](UiTestScene& scene) { EXPECT_EQ(scene.Settings().ai_difficulty, 0); }},
        {"a difficulty below the slider",
         [](engine::Settings& s) { s.SetFloat("setup_difficulty", 0.2f); },
         [](UiTestScene& scene) { EXPECT_EQ(scene.Settings().ai_difficulty, 0); }},
        {"a difficulty in words",
         [](engine::Settings& s) { s.SetString("setup_difficulty", "hard"); },
         [](UiTestScene& scene) { EXPECT_EQ(scene.Settings().ai_difficulty, 0); }},
        {"a side that is none", [](engine::Settings& s) { s.SetString("setup_side", "sideways"); },
         [](UiTestScene& scene) { EXPECT_EQ(scene.Settings().team, -1); }},
        {"a side as a number", [](engine::Settings& s) { s.SetFloat("setup_side", 1); },
         [](UiTestScene& scene) { EXPECT_EQ(scene.Settings().team, -1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps the values one case saves on closing out of the next.
        TempDir dir;
        {
            engine::Settings store((dir.Path() / "settings.json").string());
            c.store(store);
        }
        UiTestScene scene(dir.Path());
        scene.Tap("Menu/Content/Column/Play AI");
        // These two guard the check functions, which dereference the current map. A failure here
        // ends the whole test, so the remaining cases do not run.
        ASSERT_TRUE(scene.Shown("Set-up"));
        ASSERT_TRUE(scene.Settings().current);
        c.check(scene);
        // Closing writes good values over the bad ones.
        scene.Tap("Set-up/Close");
        const engine::Settings& store = *scene.Driver().GetEngine().GetSettings();
        EXPECT_EQ(store.GetString("setup_map"), scene.Settings().current->name);
        // Knows only two outcomes, since no case is meant to end with the attackers. One that did
        // would have team 0 and need its own word here.
        EXPECT_EQ(store.GetString("setup_side"),
                  scene.Settings().team == -1 ? "random" : "defenders");
    }
}

}  // namespace

// The screens played through the way a player does: presses at screen positions.
#include <gtest/gtest.h>

#include <algorithm>

#include "boards/components/maps.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/gfx/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "match/game_manager.h"
#include "rules/components/board_manager.h"
#include "scene/ui_art/rules_text.h"
#include "tests/ui/ui_test_scene.h"
#include "ui/game_settings.h"
#include "ui/ui_manager.h"

namespace {

using Mode = GameManager::GameMode;

// Plays the set-up, match, result and rules screens by tapping controls found by their path in the
// scene, then checks the widgets, the settings and the game manager against each other. Every test
// gets a scene of its own over a temporary folder. A set-up test opens the panel with OpenSetUp
// before it uses ChooseMap or RuleToggle, since both act on controls inside that panel. Banner and
// dice tests start a routine and move time on with RunFor, so what they expect depends on the sum
// of the waits so far.
class UiFlow : public testing::Test {
  protected:
    // `whole_game`: with the board scene, whose art gives the previews their pictures.
    explicit UiFlow(bool whole_game = false) : scene(dir.Path(), true, {1080, 1920}, whole_game) {}

    // Declared before the scene because members are built in this order and the scene's
    // constructor is given this folder's path. They are destroyed in reverse, so the scene goes
    // before its folder.
    TempDir dir;
    UiTestScene scene;

    // Takes the name of a button in the menu's column, so the menu must be on the screen. A failed
    // ASSERT here leaves only this helper: the test that called it runs on.
    void OpenSetUp(const char* button) {
        scene.Tap(std::string("Menu/Content/Column/") + button);
        ASSERT_TRUE(scene.Shown("Set-up"));
    }
    // Needs the set-up's map page on the screen. The index counts from 0 in the order of the
    // catalogue's map names, which are the dropdown's options.
    void ChooseMap(int index) {
        auto& dropdown = scene.Get<engine::Dropdown>("Set-up/Map Page/Map");
        scene.Tap("Set-up/Map Page/Map");
        ASSERT_TRUE(dropdown.IsOpen());
        // The row is pressed at its middle: one at x 100 with width 400 is hit at x 300. The list
        // has to be open by now, or the press would land on whatever else is there.
        const engine::Rect row = dropdown.RowRect(index);
        // Canvas units equal pixels on the 1080 x 1920 screen.
        scene.TapAt({row.x + row.w * 0.5f, row.y + row.h * 0.5f});
        ASSERT_FALSE(dropdown.IsOpen());
        ASSERT_EQ(dropdown.Value(), index);
    }
    // A rule's name stands twice in the path, once for its row and once for the toggle inside:
    // "Shield Wall" gives "Set-up/Rules Page/Shield Wall row/Shield Wall".
    engine::Toggle& RuleToggle(const std::string& name) {
        return scene.Get<engine::Toggle>("Set-up/Rules Page/" + name + " row/" + name);
    }
};

class UiFlowWithBoard : public UiFlow {
  protected:
    // TEST_F builds its fixture without arguments, so asking for the whole game takes a class of
    // its own.
    UiFlowWithBoard() : UiFlow(true) {}
};

// Both menu buttons open the same panel. Opening it for the computer first and for a local match
// second shows that the controls of the first mode do not linger in the second.
TEST_F(UiFlow, VsComputerOpensTheSetUpWithDifficultyAndSide) {
    EXPECT_TRUE(scene.Shown("Menu"));
    EXPECT_FALSE(scene.Shown("Set-up"));
    OpenSetUp("Play AI");
    EXPECT_EQ(scene.Gm().mode, Mode::AI);
    EXPECT_TRUE(scene.Shown("Click Capture"));
    EXPECT_TRUE(scene.Shown("Set-up/Map Page/Difficulty"));
    EXPECT_TRUE(scene.Shown("Set-up/Map Page/Side"));
    // The panel opens on its map page; the rules page waits behind its tab.
    EXPECT_FALSE(scene.Shown("Set-up/Rules Page"));
    EXPECT_EQ(scene.Get<engine::Label>("Set-up/Mode").text, "Against the computer");

    scene.Tap("Set-up/Close");
    EXPECT_FALSE(scene.Shown("Set-up"));
    EXPECT_FALSE(scene.Shown("Click Capture"));
    OpenSetUp("Play Local");
    EXPECT_EQ(scene.Gm().mode, Mode::Local);
    EXPECT_FALSE(scene.Shown("Set-up/Map Page/Difficulty"));
    EXPECT_FALSE(scene.Shown("Set-up/Map Page/Side"));
}

TEST_F(UiFlow, ChoosingAMapShowsItsPreviewAndSize) {
    OpenSetUp("Play AI");
    const auto& names = scene.Catalogue().GetMapNames();
    // Keeps index 2 below valid. With exactly three maps, 2 and the last index are the same row,
    // which is then chosen twice.
    ASSERT_GE(names.size(), 3u);
    auto& dropdown = scene.Get<engine::Dropdown>("Set-up/Map Page/Map");
    EXPECT_EQ(dropdown.Options(), names);
    auto& preview = scene.Get<engine::Image>("Set-up/Map Page/Preview");
    auto& size = scene.Get<engine::Label>("Set-up/Map Page/Size");
    // Row 0 comes last, so that going back to the first map is tested as a real change and not as
    // the state the panel opened in.
    for (int index : {2, static_cast<int>(names.size()) - 1, 0}) {
        ChooseMap(index);
        const std::string& name = names[static_cast<size_t>(index)];
        const Tafl::BoardPtr master = scene.Catalogue().GetMap(name);
        // Stops the test before the lines below read through an empty sprite.
        ASSERT_TRUE(preview.sprite) << name;
        EXPECT_EQ(preview.sprite->texture, scene.Catalogue().GetPreview(name)) << name;
        EXPECT_EQ(preview.sprite->pivot.x, 0.5f);
        // The sprite's region has to span the full width of the picture, not a cut-out of it.
        EXPECT_EQ(preview.sprite->region.w, preview.sprite->texture->Width());
        // A board 7 wide and 7 high reads "7 x 7".
        EXPECT_EQ(size.text,
                  std::to_string(master->width) + " x " + std::to_string(master->height));
        // The settings must follow the dropdown as well as the picture, since Begin plays the
        // board held in them.
        EXPECT_EQ(scene.Settings().current->name, name);
        EXPECT_EQ(scene.Settings().current->rules, master->rules) << name;
    }
}

TEST_F(UiFlow, RuleTogglesFollowTheMapUntilCustomRulesAreOn) {
    OpenSetUp("Play Local");
    // A copy, taken before any toggle is touched. A reference would change along with the settings
    // and the comparisons below would prove nothing.
    const Tafl::Rules map_rules = scene.Settings().current->rules;
    scene.Tap("Set-up/Rules Tab");
    ASSERT_TRUE(scene.Shown("Set-up/Rules Page"));
    ASSERT_FALSE(scene.Shown("Set-up/Map Page"));

    // Locked: a press changes nothing.
    engine::Toggle& shield = RuleToggle("Shield Wall");
    EXPECT_FALSE(shield.interactable);
    scene.Tap("Set-up/Rules Page/Shield Wall row/Shield Wall");
    EXPECT_EQ(shield.IsOn(), map_rules.shield_wall);

    scene.Tap("Set-up/Rules Page/Custom row/Custom");
    ASSERT_TRUE(scene.Get<engine::Toggle>("Set-up/Rules Page/Custom row/Custom").IsOn());
    // One press on Custom has to unlock all six rules, not just the one checked above.
    for (const char* name : {"Enclosure", "Weaponless King", "Shield Wall", "Defenders Fort",
                             "Kings Throne", "Corner Exit"}) {
        EXPECT_TRUE(RuleToggle(name).interactable) << name;
    }
    // Flip three flags by hand.
    for (const char* name : {"Enclosure", "Shield Wall", "Corner Exit"}) {
        scene.Tap(std::string("Set-up/Rules Page/") + name + " row/" + name);
    }
    // Built from the map's rules with just three flags turned over, so a press that also changed
    // another rule would show up in the comparison after Begin.
    Tafl::Rules expected = map_rules;
    expected.enclosure = !expected.enclosure;
    expected.shield_wall = !expected.shield_wall;
    expected.corner_exit = !expected.corner_exit;

    // Off and on again: the map's rules come back and stay until changed.
    scene.Tap("Set-up/Rules Page/Custom row/Custom");
    // Shield Wall had been flipped by hand, so matching the map again means the hand-made change
    // was dropped.
    EXPECT_EQ(shield.IsOn(), map_rules.shield_wall);
    EXPECT_FALSE(shield.interactable);
    scene.Tap("Set-up/Rules Page/Custom row/Custom");
    // Switching Custom back on must not bring the earlier flips back. If it did, the next three
    // presses would undo them and the match would start with the map's rules instead of the
    // expected ones.
    EXPECT_EQ(shield.IsOn(), map_rules.shield_wall);
    for (const char* name : {"Enclosure", "Shield Wall", "Corner Exit"}) {
        scene.Tap(std::string("Set-up/Rules Page/") + name + " row/" + name);
    }

    // Copied before Begin, so the catalogue can still be asked for the same map afterwards.
    const std::string name = scene.Settings().current->name;
    scene.Tap("Set-up/Begin");
    ASSERT_TRUE(BoardManager::instance->board);
    EXPECT_EQ(BoardManager::instance->board->rules, expected);
    // The catalogue keeps its own rules.
    EXPECT_EQ(scene.Catalogue().GetMap(name)->rules, map_rules);
}

// Uses the fixture with the board scene because it compares pixels, and the previews get their
// pictures from that scene's art.
TEST_F(UiFlowWithBoard, ThePreviewFollowsTheCornerExitToggle) {
    OpenSetUp("Play Local");
    const auto& names = scene.Catalogue().GetMapNames();
    // A name that is not found gives the end of the list, so the index equals the number of names
    // and the next check stops the test before a missing row is pressed.
    const int brandubh =
        static_cast<int>(std::find(names.begin(), names.end(), "Brandubh") - names.begin());
    ASSERT_LT(brandubh, static_cast<int>(names.size()));
    ChooseMap(brandubh);
    // The steps below count on the exit being on at first, as each press only turns it over.
    ASSERT_TRUE(scene.Settings().current->rules.corner_exit);
    auto& preview = scene.Get<engine::Image>("Set-up/Map Page/Preview");
    // Comparing with this asks whether the very same texture is shown, not whether two pictures
    // look alike.
    const auto own = scene.Catalogue().GetPreview("Brandubh");
    ASSERT_EQ(preview.sprite->texture, own);
    // The middle of a corner square and of the empty square beside it.
    const int block = own->Width() / 7;
    // Goes through the preview on each call, because the toggles below give the image another
    // texture. A pixel or texture kept from before would be out of date.
    const auto corner = [&] { return preview.sprite->texture->GetPixel(block / 2, block / 2); };
    const auto beside = [&] {
        return preview.sprite->texture->GetPixel(block + block / 2, block / 2);
    };
    // Without this difference at the start, finding the two squares equal later would say nothing
    // about the exit.
    ASSERT_NE(corner(), beside()) << "an exit is drawn unlike an empty square";

    scene.Tap("Set-up/Rules Tab");
    scene.Tap("Set-up/Rules Page/Custom row/Custom");
    scene.Tap("Set-up/Rules Page/Corner Exit row/Corner Exit");
    ASSERT_FALSE(RuleToggle("Corner Exit").IsOn());
    // The preview sits on the map page, hidden while the rules page is open, and still has to
    // follow the toggle.
    EXPECT_NE(preview.sprite->texture, own);
    EXPECT_EQ(corner(), beside()) << "no exit on the corner";
    scene.Tap("Set-up/Rules Page/Corner Exit row/Corner Exit");
    // With the exit on again the rules equal the map's own, and the map's own texture is used once
    // more.
    EXPECT_EQ(preview.sprite->texture, own);

    // Custom rules off brings the map's own rules, and its own preview, back.
    scene.Tap("Set-up/Rules Page/Corner Exit row/Corner Exit");
    // The exit is turned off again so that leaving custom rules has a change to undo.
    EXPECT_NE(preview.sprite->texture, own);
    scene.Tap("Set-up/Rules Page/Custom row/Custom");
    EXPECT_EQ(preview.sprite->texture, own);
}

// The setting is 0.5 + value / 2: a value of 0.2 gives 0.5 + 0.1 = 0.6. The slider can therefore
// never set less than 0.5, and a difficulty of 0 means it was not used.
TEST_F(UiFlow, DifficultyIsHalfPlusHalfTheSliderValue) {
    GameSettings& settings = scene.Settings();
    const struct {
        float value;
        float difficulty;
    } cases[] = {{0, 0.5f}, {0.5f, 0.75f}, {1, 1}, {0.2f, 0.6f}};
    for (const auto& c : cases) {
        settings.SetAiDifficulty(c.value);
        EXPECT_FLOAT_EQ(settings.ai_difficulty, c.difficulty) << c.value;
    }

    // Through the slider: its far right end is 1, its far left end 0.
    settings.ai_difficulty = 0;
    OpenSetUp("Play AI");
    auto& slider = scene.Get<engine::Slider>("Set-up/Map Page/Difficulty/Slider");
    // The press stays just inside the control's edge, and the value must still be a full 1. A
    // slider that merely reported 0.999 would fail the comparison.
    scene.Tap("Set-up/Map Page/Difficulty/Slider", {0.999f, 0.5f});
    EXPECT_FLOAT_EQ(slider.Value(), 1);
    EXPECT_FLOAT_EQ(settings.ai_difficulty, 1);
    scene.Tap("Set-up/Map Page/Difficulty/Slider", {0.001f, 0.5f});
    EXPECT_FLOAT_EQ(settings.ai_difficulty, 0.5f);
}

// Each range includes its lower bound and stops short of the next one, so the cases come in pairs
// around a border: 0.6249 is still "Easy", 0.625 is "Normal". On the slider that border lies at
// 0.25, as 0.5 + 0.25 / 2 = 0.625.
TEST(UiDifficulty, EachRangeOfTheSliderHasItsName) {
    const struct {
        float difficulty;
        const char* name;
    } cases[] = {
        {0, "Beginner"},    {0.4999f, "Beginner"}, {0.5f, "Easy"},  {0.6249f, "Easy"},
        {0.625f, "Normal"}, {0.7499f, "Normal"},   {0.75f, "Hard"}, {0.8749f, "Hard"},
        {0.875f, "Expert"}, {1, "Expert"},
    };
    for (const auto& c : cases) {
        // Both sides are C strings, so the characters are compared; EXPECT_EQ would compare the
        // pointers.
        EXPECT_STREQ(DifficultyName(c.difficulty), c.name) << c.difficulty;
    }
}

TEST_F(UiFlow, TheDifficultyLevelIsNamedBesideTheSliderAndFollowsItsDrag) {
    OpenSetUp("Play AI");
    auto& level = scene.Get<engine::Label>("Set-up/Map Page/Difficulty/Level");
    EXPECT_TRUE(scene.Shown("Set-up/Map Page/Difficulty/Level"));
    EXPECT_EQ(level.text, "Beginner") << "untouched, the computer moves at random";

    // One drag from the left end to the right end: the name changes on the way.
    auto& slider = scene.Get<engine::Slider>("Set-up/Map Page/Difficulty/Slider");
    std::vector<std::string> seen;
    // The pointer is driven directly here because the press has to stay down over many frames.
    // Each event is followed by a Step, so that the screens handle it before the label is read.
    scene.Driver().GetPlatform().PointerDown(scene.ScreenPoint(slider, {0.001f, 0.5f}));
    scene.Driver().Step();
    // Adding 0.05 again and again rounds a little, so the pass near 1 may or may not run. Nothing
    // rests on it: at 0.95 the difficulty is about 0.975, well inside "Expert".
    for (float at = 0.05f; at <= 1.0f; at += 0.05f) {
        scene.Driver().GetPlatform().PointerMove(scene.ScreenPoint(slider, {at, 0.5f}));
        scene.Driver().Step();
        EXPECT_EQ(level.text, DifficultyName(scene.Settings().ai_difficulty)) << at;
        // Notes a name only when it differs from the one before. A skipped level or a step back
        // would then show in the list.
        if (seen.empty() || seen.back() != level.text) {
            seen.push_back(level.text);
        }
    }
    scene.Driver().GetPlatform().PointerUp(scene.ScreenPoint(slider, {0.999f, 0.5f}));
    scene.Driver().Step();
    // The bar starts at 0: nothing changes until the handle leaves the left end.
    EXPECT_EQ(seen, (std::vector<std::string>{"Beginner", "Easy", "Normal", "Hard", "Expert"}));
    EXPECT_EQ(level.text, "Expert");
}

TEST_F(UiFlow, BeginStartsTheMatchOnAFreshCopyWithDifficultyAndSide) {
    const struct {
        const char* side;
        int team;
        // The team the match must give the player; a drawn side cannot be known beforehand, so
        // that case checks for the dice instead.
        int player_team;  // -1: drawn
    } cases[] = {{"Defenders", 1, 1}, {"Attackers", 0, 0}, {"Random", -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        // Each pass starts from the menu, which the end of the pass before has to put back on the
        // screen.
        OpenSetUp("Play AI");
        ChooseMap(1);
        scene.Tap("Set-up/Map Page/Difficulty/Slider", {0.999f, 0.5f});
        scene.Tap(std::string("Set-up/Map Page/Side/") + c.side);
        EXPECT_EQ(scene.Settings().team, c.team);
        // Taken before Begin, to show afterwards that the match plays this very board and not
        // another copy of it.
        const Tafl::BoardPtr chosen = scene.Settings().current;
        scene.Tap("Set-up/Begin");

        EXPECT_FALSE(scene.Shown("Set-up"));
        EXPECT_FALSE(scene.Shown("Click Capture"));
        EXPECT_TRUE(scene.Shown("Game"));
        EXPECT_FALSE(scene.Shown("Menu"));
        ASSERT_EQ(BoardManager::instance->board, chosen);
        const std::string name = scene.Catalogue().GetMapNames()[1];
        EXPECT_EQ(chosen->name, name);
        // The match board must be none of the catalogue's own, or the moves of one match would
        // change the map for the next.
        for (const Tafl::BoardPtr& master : scene.Catalogue().GetMaps()) {
            EXPECT_NE(master, chosen);
        }
        ASSERT_TRUE(scene.Gm().ai);
        // The slider was pressed at its right end: 0.5 + 1 / 2 = 1.
        EXPECT_FLOAT_EQ(scene.Gm().ai->difficulty, 1);
        if (c.player_team >= 0) {
            EXPECT_EQ(scene.Gm().player_team, c.player_team);
            EXPECT_FALSE(scene.Shown("Game/Dice"));
        } else {
            EXPECT_TRUE(scene.Shown("Game/Dice"));
        }
        // Puts the menu back by hand for the next pass, and the Step lets a frame run before its
        // first tap.
        scene.Gm().ToMenu();
        scene.Ui().HideModals();
        scene.Object("Game").SetActive(false);
        scene.Object("Menu").SetActive(true);
        scene.Driver().Step();
    }
}

// Zero lies below the slider's lowest result of 0.5, so this tells an untouched slider from one
// pulled to the left end.
TEST_F(UiFlow, BeginWithoutTouchingTheControlsPassesDifficultyZeroAndARandomSide) {
    OpenSetUp("Play AI");
    scene.Tap("Set-up/Begin");
    ASSERT_TRUE(scene.Gm().ai);
    EXPECT_FLOAT_EQ(scene.Gm().ai->difficulty, 0);
    EXPECT_TRUE(scene.Shown("Game/Dice"));
}

TEST_F(UiFlow, DiceRollsThenShowsTheDrawnSideAndStartsTheFirstTurn) {
    for (int wanted : {1, 0}) {
        SCOPED_TRACE(wanted);
        // A seed whose first draw gives the side we want to see.
        int32_t seed = 0;
        // Tries seeds from 0 upwards on a generator of its own, which leaves the shared one alone.
        while (engine::Random(seed).Range(0, 2) != wanted) {
            ++seed;
        }
        OpenSetUp("Play AI");
        scene.Tap("Set-up/Map Page/Side/Random");
        // Seeded straight before Begin, because another draw from the shared generator in between
        // would use up the number the seed was picked for.
        engine::Random::Shared().Seed(seed);
        scene.Tap("Set-up/Begin");
        ASSERT_EQ(scene.Gm().player_team, wanted);
        ASSERT_TRUE(scene.Shown("Game/Dice"));
        EXPECT_FALSE(scene.Gm().game_active);
        auto& image = scene.Get<engine::Image>("Game/Dice");
        // The roll is checked at 0.5 s while it tumbles, at 1.5 s when the drawn face rests, and
        // at 2.55 s when the dice are gone and play has begun. The waits add up, so changing one
        // moves the later checks too.
        scene.Driver().RunFor(0.5);
        EXPECT_NE(image.sprite, scene.Ui().dice_attacker);  // still tumbling
        EXPECT_NE(image.sprite, scene.Ui().dice_defender);
        scene.Driver().RunFor(1.0);  // the roll has ended
        EXPECT_EQ(image.sprite, wanted == 1 ? scene.Ui().dice_defender : scene.Ui().dice_attacker);
        EXPECT_TRUE(scene.Shown("Game/Dice"));
        EXPECT_FALSE(scene.Gm().game_active);
        scene.Driver().RunFor(1.05);
        EXPECT_FALSE(scene.Shown("Game/Dice"));
        EXPECT_TRUE(scene.Gm().game_active);
        // Team 0 moves first whichever side was drawn for the player.
        EXPECT_EQ(scene.Gm().current_team, 0);

        scene.Gm().ToMenu();
        scene.Object("Game").SetActive(false);
        scene.Object("Menu").SetActive(true);
        scene.Driver().Step();
    }
}

TEST_F(UiFlow, RollingStartsFromTheDefaultFace) {
    scene.Ui().RollDice();
    EXPECT_EQ(scene.Get<engine::Image>("Game/Dice").sprite, scene.Ui().dice_default);
    // Asks for the object's own flag, as the match screen around it has not been opened in this
    // test.
    EXPECT_TRUE(scene.Object("Game/Dice").ActiveSelf());
}

// Half a second of waiting, two seconds in full view, then the fade: the checks fall at 0.45,
// 0.55, 2.45, 2.81 and 3.31 s from the start.
TEST_F(UiFlow, TurnBannerShowsForHalfASecondLaterAndFadesInTenSteps) {
    auto& banner = scene.Get<engine::Image>("Game/Turn");
    auto& text = scene.Get<engine::Label>("Game/Turn/Text");
    // The banner shows only if its team is still the one on turn, so this has to match the
    // argument below.
    scene.Gm().current_team = 1;
    scene.Ui().StartRoutine(scene.Ui().SetTeamText(1));
    scene.Driver().RunFor(0.45);
    EXPECT_EQ(banner.color.a, 0);
    scene.Driver().RunFor(0.1);
    EXPECT_EQ(banner.color, engine::Color::White());
    EXPECT_EQ(text.text, "Defender");
    EXPECT_EQ(text.color, engine::Color::Black());
    scene.Driver().RunFor(1.9);
    EXPECT_EQ(banner.color.a, 1);
    scene.Driver().RunFor(0.36);  // five steps of 0.05 s after the two seconds
    // Depending on how the frames fall, five or six steps of 0.1 are done by now, leaving 0.5 or
    // 0.4. The tolerance takes in both.
    EXPECT_NEAR(banner.color.a, 0.5f, 0.11f);
    scene.Driver().RunFor(0.5);
    EXPECT_LE(banner.color.a, 0);
    // Ten subtractions of 0.1 in floating point need not end on exactly 0, so a hair below it is
    // accepted.
    EXPECT_GT(banner.color.a, -0.01f);
    EXPECT_LE(text.color.a, 0);
    EXPECT_TRUE(scene.Object("Game/Turn").ActiveSelf());  // faded, never hidden
}

TEST_F(UiFlow, TurnBannerOfATeamThatLostTheTurnShowsNothingOrStops) {
    auto& banner = scene.Get<engine::Image>("Game/Turn");
    scene.Gm().current_team = 0;
    scene.Ui().StartRoutine(scene.Ui().SetTeamText(0));
    scene.Driver().RunFor(0.3);
    // The turn passes on at 0.3 s, before the first half second is over, so the banner finds
    // another team on turn and stays unseen.
    scene.Gm().current_team = 1;
    scene.Driver().RunFor(1.0);
    EXPECT_EQ(banner.color.a, 0);

    // A newer banner for the other team stops the older one's fade.
    scene.Ui().StartRoutine(scene.Ui().SetTeamText(1));
    // The fade starts at 2.5 s, so the banner is caught some steps into it.
    scene.Driver().RunFor(2.7);  // fading
    const float fading = banner.color.a;
    EXPECT_LT(fading, 1);
    scene.Gm().current_team = 0;
    scene.Ui().StartRoutine(scene.Ui().SetTeamText(0));
    scene.Driver().RunFor(0.2);
    // An older fade still running would take about four steps in these 0.2 s and lose 0.4, far
    // beyond the tolerance. The newer banner is still in its opening wait.
    EXPECT_NEAR(banner.color.a, fading, 0.11f);  // the old one did at most one more step
    scene.Driver().RunFor(0.4);
    EXPECT_EQ(banner.color.a, 1);
    EXPECT_EQ(scene.Get<engine::Label>("Game/Turn/Text").text, "Attacker");
}

TEST_F(UiFlow, RepetitionBannerNamesTheTeamOnTurnAndGoesAfterOneAndAHalfSeconds) {
    scene.Gm().current_team = 0;
    scene.Ui().StartRoutine(scene.Ui().RepetitionWarning());
    // No frame has run yet: the banner must be up as soon as the routine is started.
    EXPECT_TRUE(scene.Object("Game/Repetition").ActiveSelf());
    EXPECT_EQ(scene.Get<engine::Label>("Game/Repetition/Text").text, "Repetition Attacker");
    scene.Gm().current_team = 1;  // read once, at the start
    scene.Driver().RunFor(1.0);
    EXPECT_EQ(scene.Get<engine::Image>("Game/Repetition").color.a, 1);
    scene.Driver().RunFor(0.4);
    // Checked at 1.4 s and again at 1.6 s, on either side of the one and a half seconds.
    EXPECT_TRUE(scene.Object("Game/Repetition").ActiveSelf());
    scene.Driver().RunFor(0.2);
    EXPECT_FALSE(scene.Object("Game/Repetition").ActiveSelf());
    EXPECT_EQ(scene.Get<engine::Label>("Game/Repetition/Text").text, "Repetition Attacker");
}

// A local match names the winning team. Against an opponent the winner is compared with the
// player's team, so winner 1 is "Defeat!" for player 0 and "Victory!" for player 1.
TEST_F(UiFlow, ResultTextsByMode) {
    const struct {
        Mode mode;
        int player_team;
        int winner;
        const char* text;
        float size;
        bool gold;
    } cases[] = {
        {Mode::Local, -1, 1, "Defender won!", 100, true},
        {Mode::Local, -1, 0, "Attacker won!", 100, true},
        {Mode::AI, 0, 0, "Victory!", 120, true},
        {Mode::AI, 0, 1, "Defeat!", 120, false},
        {Mode::Online, 1, 1, "Victory!", 120, true},
    };
    auto& result = scene.Get<engine::Label>("Game/Result/Card/Text");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        scene.Gm().mode = c.mode;
        scene.Gm().player_team = c.player_team;
        scene.Ui().ShowFinish(c.winner);
        EXPECT_TRUE(scene.Object("Game/Result").ActiveSelf());
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.font_size, c.size);
        EXPECT_EQ(result.color, c.gold ? scene.Ui().gold : scene.Ui().red);
        // Ends what ShowFinish may have started before the next case calls it again.
        scene.Ui().StopAllRoutines();
    }
}

TEST_F(UiFlow, AResignedLocalMatchShowsTheResultUntilMenuIsPressed) {
    OpenSetUp("Play Local");
    scene.Tap("Set-up/Begin");
    ASSERT_TRUE(scene.Shown("Game"));
    ASSERT_TRUE(scene.Gm().game_active);
    scene.Tap("Game/Resign");
    ASSERT_TRUE(scene.Shown("Resign Panel"));
    scene.Tap("Resign Panel/Card/Yes");
    EXPECT_FALSE(scene.Shown("Resign Panel"));
    EXPECT_FALSE(scene.Gm().game_active);
    EXPECT_TRUE(scene.Shown("Game/Result/Card"));
    // Team 0, the attackers, is on turn at the start, so resigning at once hands the win to the
    // defenders.
    EXPECT_EQ(scene.Get<engine::Label>("Game/Result/Card/Text").text, "Defender won!");
    EXPECT_EQ(scene.Get<engine::Label>("Game/Result/Card/Reason").text, "Attacker resigned");

    // Long after the old four seconds, nothing has moved.
    scene.Driver().RunFor(8);
    EXPECT_TRUE(scene.Shown("Game/Result/Card"));
    EXPECT_FALSE(scene.Shown("Menu"));
    EXPECT_EQ(scene.Gm().state, GameManager::PlayerState::Game);

    scene.Tap("Game/Result/Card/Menu");
    // The screens change over with the press, while the state stays Game until the slide is over.
    // Code that asks for the state during the slide still gets Game.
    EXPECT_FALSE(scene.Shown("Game"));
    EXPECT_TRUE(scene.Shown("Menu"));
    // Mid slide-in: the menu's column is still off to one side.
    EXPECT_NE(scene.Object("Menu/Content").GetTransform().LocalPosition().x, 0);
    EXPECT_EQ(scene.Gm().state, GameManager::PlayerState::Game);
    scene.Driver().RunFor(1);
    EXPECT_EQ(scene.Gm().state, GameManager::PlayerState::Menu);
    EXPECT_EQ(scene.Object("Menu/Content").GetTransform().LocalPosition().x, 0);
}

TEST_F(UiFlow, RulesPanelTurnsItsPagesAndItsEndsCannotBePressed) {
    scene.Tap("Menu/Content/Column/Rules");
    ASSERT_TRUE(scene.Shown("Rules"));
    auto& title = scene.Get<engine::Label>("Rules/Title");
    auto& back = scene.Get<engine::Button>("Rules/Previous");
    auto& next = scene.Get<engine::Button>("Rules/Next");
    auto& page = scene.Get<engine::Label>("Rules/Page");
    // Counts a button as dimmed only when both its tint and its caption are partly transparent;
    // one without a caption is not dimmed.
    const auto dimmed = [](const engine::Button& button) {
        const auto* caption = button.GetGameObject().GetComponentInChildren<engine::Label>();
        return button.StateTint().a < 1 && caption != nullptr && caption->color.a < 1;
    };
    const std::string first = title.text;
    const size_t count = RulesPages().size();
    // With three or more pages, the one before the last is not the first, so both buttons can be
    // pressed there at the end of the test.
    ASSERT_GE(count, 3u);
    EXPECT_EQ(page.text, "1 / " + std::to_string(count));
    EXPECT_FALSE(scene.Get<engine::Label>("Rules/Body").text.empty());

    // On the first page Back does nothing; Next turns every page up to the last.
    EXPECT_FALSE(back.interactable);
    EXPECT_TRUE(dimmed(back));
    scene.Tap("Rules/Previous");
    EXPECT_EQ(title.text, first);
    for (size_t i = 1; i < count; ++i) {
        ASSERT_TRUE(next.interactable) << i;
        EXPECT_FALSE(dimmed(next));
        scene.Tap("Rules/Next");
        EXPECT_EQ(title.text, RulesPages()[i].title);
        // The index counts from 0 and the label from 1: i = 1 reads "2 / " and the number of
        // pages.
        EXPECT_EQ(page.text, std::to_string(i + 1) + " / " + std::to_string(count));
        EXPECT_TRUE(back.interactable);
        EXPECT_FALSE(dimmed(back));
    }
    EXPECT_FALSE(next.interactable);
    EXPECT_TRUE(dimmed(next));
    scene.Tap("Rules/Next");
    // The press on the dimmed button must neither move on nor wrap round to the first page.
    EXPECT_EQ(title.text, RulesPages().back().title);
    scene.Tap("Rules/Previous");
    EXPECT_EQ(title.text, RulesPages()[count - 2].title);
    EXPECT_TRUE(next.interactable);

    // A press on the input layer outside the panel closes both together.
    scene.Tap("Click Capture", {0.5f, 0.02f});
    EXPECT_FALSE(scene.Shown("Rules"));
    EXPECT_FALSE(scene.Shown("Click Capture"));
}

TEST_F(UiFlow, TheRulesCanBeReadDuringAMatchFromTheOptions) {
    OpenSetUp("Play Local");
    scene.Tap("Set-up/Begin");
    ASSERT_TRUE(scene.Gm().game_active);
    // Kept to show at the end that the match still has the same board object, so reading the rules
    // did not start it afresh.
    const Tafl::BoardPtr board = BoardManager::instance->board;
    scene.Tap("Game/Options");
    ASSERT_TRUE(scene.Shown("Options"));
    scene.Tap("Options/Rules");
    EXPECT_FALSE(scene.Shown("Options"));
    EXPECT_TRUE(scene.Shown("Rules"));
    // The input layer has to stay up while one panel gives way to the other, or presses beside the
    // rules would reach the match.
    EXPECT_TRUE(scene.Shown("Click Capture"));
    EXPECT_TRUE(scene.Shown("Game"));
    scene.Tap("Rules/Next");
    scene.Tap("Rules/Close");
    EXPECT_FALSE(scene.Shown("Rules"));
    EXPECT_FALSE(scene.Shown("Click Capture"));
    // The match goes on where it was.
    EXPECT_TRUE(scene.Shown("Game"));
    EXPECT_TRUE(scene.Gm().game_active);
    EXPECT_EQ(scene.Gm().state, GameManager::PlayerState::Game);
    EXPECT_EQ(BoardManager::instance->board, board);
}

TEST_F(UiFlow, TheCrownShowsTheSecretAboveTheInputLayer) {
    scene.Tap("Menu/Content/Column/Crown");
    EXPECT_TRUE(scene.Shown("Message"));
    EXPECT_TRUE(scene.Shown("Click Capture"));
    EXPECT_EQ(scene.Get<engine::Label>("Message/Text").text, scene.Ui().secret_txt);
    scene.Tap("Message/Close");
    EXPECT_FALSE(scene.Shown("Message"));
    EXPECT_FALSE(scene.Shown("Click Capture"));
}

TEST_F(UiFlow, OnlineControlsAreHiddenWhileOnlinePlayIsOff) {
    EXPECT_FALSE(scene.Gm().online_enabled);
    EXPECT_FALSE(scene.Shown("Menu/Content/Column/Online"));
}

// Builds its own scene instead of using the fixture, which always starts as if the game had been
// played before.
TEST(UiFirstStart, PromptOffersTheRulesAndOkOpensThem) {
    TempDir dir;
    UiTestScene scene(dir.Path(), /*played_before=*/false);
    ASSERT_TRUE(scene.Shown("Question"));
    EXPECT_TRUE(scene.Shown("Click Capture"));
    EXPECT_EQ(scene.Get<engine::Label>("Question/Text").text,
              "Looks like it is your first time, would you like to view the rules?");
    scene.Tap("Question/OK");
    EXPECT_FALSE(scene.Shown("Question"));
    EXPECT_TRUE(scene.Shown("Rules"));
    EXPECT_TRUE(scene.Shown("Click Capture"));
}

TEST(UiFirstStart, CancelClosesThePromptAndTheInputLayer) {
    TempDir dir;
    UiTestScene scene(dir.Path(), /*played_before=*/false);
    scene.Tap("Question/Cancel");
    EXPECT_FALSE(scene.Shown("Question"));
    EXPECT_FALSE(scene.Shown("Rules"));
    EXPECT_FALSE(scene.Shown("Click Capture"));
    // The prompt can come again with fresh handlers: OK opens the rules once.
    scene.Ui().PopupRules();
    // Lets a frame run with the prompt open again before its button is pressed.
    scene.Driver().Step();
    scene.Tap("Question/OK");
    EXPECT_TRUE(scene.Shown("Rules"));
}

}  // namespace

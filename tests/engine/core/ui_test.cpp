/*
 * Drives the UI controls through a headless driver with simulated taps, drags, keys and resizes,
 * then checks what they report and where they draw. The fixture holds one canvas, and its Add
 * helper places controls on it, later ones lying above earlier ones. Points are screen pixels with
 * y growing downward, and on the fixture's starting screen they equal canvas units. Two probe
 * components stand in for the game and record the presses and keys that the UI left to it. Checks
 * of drawing or layout rects need a frame to run after the change they look at.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/keys.h"
#include "engine/core/scene.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_blocker.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_field.h"
#include "engine/ui/toggle.h"

namespace engine {
namespace {

// Records what the world saw of the primary pointer each frame.
class WorldProbe : public Component {
  public:
    // Presses that no control took. The downs counter next to it counts them whoever took them, so
    // downs 1 with world_downs 0 means the UI kept the press.
    int world_downs = 0;
    int downs = 0;

  protected:
    void Update() override {
        downs += Input::PointerDown() ? 1 : 0;
        world_downs += Input::PointerDownOnWorld() ? 1 : 0;
    }
};

// A portrait 1080x1920 screen with a canvas of the same reference size (scale 1).
class EngineUi : public testing::Test {
  protected:
    EngineUi() : driver({1080, 1920}) {
        canvas_obj = &driver.GetScene().CreateObject("Canvas");
        canvas = &canvas_obj->AddComponent<Canvas>();
        // The probe is not a child of the canvas, so it keeps counting when a test hides the whole
        // canvas.
        probe = &driver.GetScene().CreateObject("probe").AddComponent<WorldProbe>();
    }
    // The anchor is a fraction of the parent, and the same fraction of the control lies on it.
    // With anchor {0.5, 0.5} a 300x100 control covers x 390 to 690 and y 910 to 1010; with {1, 0}
    // its top right corner meets the parent's. The offset then moves it, and a null parent means
    // the canvas.
    template <class T>
    T& Add(const char* name, Vec2 anchor, Vec2 size, Vec2 offset = {},
           GameObject* parent = nullptr) {
        GameObject& obj = driver.GetScene().CreateObject(name, parent ? parent : canvas_obj);
        T& c = obj.AddComponent<T>();
        c.Place(anchor, size, offset);
        return c;
    }
    HeadlessDriver driver;
    // These three point into the driver's scene, so they are valid only as long as the driver and
    // the objects live.
    GameObject* canvas_obj;
    Canvas* canvas;
    WorldProbe* probe;
};

TEST_F(EngineUi, ButtonTakesThePressAndTheWorldDoesNotSeeIt) {
    Button& button = Add<Button>("OK", {0.5f, 0.5f}, {300, 100});
    button.GetGameObject().AddComponent<Image>();
    int clicks = 0;
    button.on_click.AddListener([&] { ++clicks; });
    driver.Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    // The press did arrive as input; only the world's view of it was held back.
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->world_downs, 0);

    driver.Tap({100, 100});  // off the button: the world gets it
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe->world_downs, 1);

    // The button is still there and still pressed, but with nobody listening the count has to stay
    // at 1.
    button.on_click.RemoveAllListeners();
    driver.Tap({540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EngineUi, ReleaseOutsideIsNoClickAndPressedTintShows) {
    Button& button = Add<Button>("OK", {0.5f, 0.5f}, {300, 100});
    Image& image = button.GetGameObject().AddComponent<Image>();
    image.color = Color::White();
    int clicks = 0;
    button.on_click.AddListener([&] { ++clicks; });
    // Press runs a frame and leaves the pointer down, so the frame just presented shows the held
    // button.
    driver.Press({540, 960});
    ASSERT_FALSE(driver.GetPlatform().LastPresented().overlay.empty());
    EXPECT_EQ(driver.GetPlatform().LastPresented().overlay.back().color, button.pressed_color);
    // The button ends at y 1010, so by the time of the release at 1500 the pointer has left it and
    // the press no longer counts as a click.
    driver.GetPlatform().PointerMove({540, 1500});
    driver.Release({540, 1500});
    EXPECT_EQ(clicks, 0);
    button.interactable = false;
    driver.Tap({540, 960});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(probe->world_downs, 0);  // a disabled button still blocks
}

TEST_F(EngineUi, InactiveControlsNeitherDrawNorBlock) {
    Button& button = Add<Button>("OK", {0.5f, 0.5f}, {300, 100});
    button.GetGameObject().AddComponent<Image>();
    // Hiding works from the parent down: first the canvas object is inactive and takes the button
    // with it, then the canvas is back and only the button is inactive. Both times the world gets
    // the press.
    canvas_obj->SetActive(false);
    driver.Tap({540, 960});
    EXPECT_EQ(probe->world_downs, 1);
    EXPECT_TRUE(driver.GetPlatform().LastPresented().overlay.empty());
    canvas_obj->SetActive(true);
    button.GetGameObject().SetActive(false);
    driver.Tap({540, 960});
    EXPECT_EQ(probe->world_downs, 2);
}

TEST_F(EngineUi, TopmostControlWinsAndLabelsLetPressesThrough) {
    Button& below = Add<Button>("below", {0.5f, 0.5f}, {400, 400});
    Button& above = Add<Button>("above", {0.5f, 0.5f}, {200, 200});
    // Added last and large enough to cover both taps, so the label would swallow them if it took
    // presses.
    Add<Label>("caption", {0.5f, 0.5f}, {1000, 1000}).text = "Hello";
    int b = 0, a = 0;
    below.on_click.AddListener([&] { ++b; });
    above.on_click.AddListener([&] { ++a; });
    driver.Tap({540, 960});
    // x 690 is outside the upper button, which covers 440 to 640, but inside the lower one, which
    // covers 340 to 740.
    driver.Tap({540 + 150, 960});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST_F(EngineUi, InputBlockerEatsEveryPress) {
    Button& button = Add<Button>("OK", {0.5f, 0.5f}, {300, 100});
    int clicks = 0, blocker_clicks = 0;
    button.on_click.AddListener([&] { ++clicks; });
    // The blocker is given no size or anchor and still takes the press at {10, 10}, so it covers
    // the canvas without being placed. Created after the button, it also lies above it.
    InputBlocker& blocker =
        driver.GetScene().CreateObject("click_capture", canvas_obj).AddComponent<InputBlocker>();
    blocker.on_click.AddListener([&] { ++blocker_clicks; });
    driver.Tap({540, 960});
    driver.Tap({10, 10});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(blocker_clicks, 2);
    EXPECT_EQ(probe->world_downs, 0);
}

TEST_F(EngineUi, ToggleReportsChangesAndIgnoresPressesWhenNotInteractable) {
    Toggle& toggle = Add<Toggle>("custom", {0.5f, 0.5f}, {100, 100});
    // The checkmark sits in the middle of the toggle, right where the taps land, so this also
    // shows that a plain image does not take the press from its parent.
    Image& mark = Add<Image>("Checkmark", {0.5f, 0.5f}, {50, 50}, {}, &toggle.GetGameObject());
    toggle.checkmark = Ref<Image>(mark);
    std::vector<bool> changes;
    toggle.on_value_changed.AddListener([&](bool on) { changes.push_back(on); });
    // One frame lets the toggle match the checkmark to its starting state, which is off.
    driver.Step();
    EXPECT_FALSE(mark.Enabled());

    driver.Tap({540, 960});
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_TRUE(mark.Enabled());
    toggle.SetIsOn(true);  // no change, no report
    toggle.SetIsOn(false);
    // True comes from the tap and false from the last SetIsOn. The call between them set the value
    // it already had.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    toggle.interactable = false;
    // A toggle that is not interactable keeps its state but still takes the press, so the world
    // sees nothing.
    driver.Tap({540, 960});
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(probe->world_downs, 0);
    // Sets the state from code without calling the listeners, so the count stays at 2.
    toggle.SetIsOnWithoutNotify(true);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(EngineUi, DropdownOpensSelectsAndReportsChanges) {
    Dropdown& dropdown = Add<Dropdown>("maps", {0.5f, 0.5f}, {600, 100});
    dropdown.AddOptions({"Classic", "Tablut", "Brandubh"});
    std::vector<int> changes;
    dropdown.on_value_changed.AddListener([&](int v) { changes.push_back(v); });
    dropdown.SetValue(1);
    dropdown.SetValue(0);
    // Setting the value it already has reports nothing, so three calls give two changes.
    dropdown.SetValue(0);
    EXPECT_EQ(changes, (std::vector<int>{1, 0}));
    EXPECT_EQ(dropdown.CaptionText(), "Classic");

    driver.Tap({540, 960});
    ASSERT_TRUE(dropdown.IsOpen());
    // Rows open below the control: row 2 ("Brandubh") is 3 rows down.
    const Rect row = dropdown.RowRect(2);
    // The control is 100 high and centred on 960, so its top is at 910. Row 0 starts one row
    // height below that, at 1010, and row 2 at 1210.
    EXPECT_FLOAT_EQ(row.y, 960 - 50 + 300);
    driver.Tap({540, row.y + row.h / 2});
    EXPECT_FALSE(dropdown.IsOpen());
    EXPECT_EQ(dropdown.Value(), 2);
    EXPECT_EQ(changes, (std::vector<int>{1, 0, 2}));

    // A press outside an open list closes it, changes nothing, and is not a world press.
    driver.Tap({540, 960});
    // The corner is outside both the control and its rows, yet the open list still takes the
    // press.
    driver.Tap({50, 50});
    EXPECT_FALSE(dropdown.IsOpen());
    EXPECT_EQ(dropdown.Value(), 2);
    EXPECT_EQ(probe->world_downs, 0);
}

TEST_F(EngineUi, SliderFollowsPressAndDrag) {
    Slider& slider = Add<Slider>("music", {0.5f, 0.5f}, {1000, 50});
    // With no handle the value runs over the full width, from x 40 to 1040. A press at 290 is then
    // (290 - 40) / 1000 = 0.25.
    slider.handle_size = 0;
    std::vector<float> values;
    slider.on_value_changed.AddListener([&](float v) { values.push_back(v); });
    driver.Press({40 + 250, 960});
    EXPECT_NEAR(slider.Value(), 0.25f, 1e-4);
    // Moving the pointer only hands the platform an event; the slider follows it in the frame that
    // Step runs.
    driver.GetPlatform().PointerMove({40 + 750, 970});
    driver.Step();
    EXPECT_NEAR(slider.Value(), 0.75f, 1e-4);
    // Past the right end the value is held at 1. The move and the release both land there but make
    // one report, the third after 0.25 and 0.75.
    driver.GetPlatform().PointerMove({2000, 970});
    driver.Release({2000, 970});
    EXPECT_EQ(slider.Value(), 1.0f);
    EXPECT_EQ(values.size(), 3u);
    // The limit is applied before the comparison with the old value: 5 becomes 1, which is no
    // change, so nothing is reported.
    slider.SetValue(5);
    EXPECT_EQ(slider.Value(), 1.0f);
    EXPECT_EQ(values.size(), 3u);
}

TEST_F(EngineUi, TextFieldTypesErasesLimitsAndSubmits) {
    TextField& field = Add<TextField>("alias", {0.5f, 0.5f}, {600, 100});
    // The limit counts characters, not bytes: "Björn" has 5 characters but takes 6 bytes in UTF-8.
    field.max_length = 5;
    std::string submitted;
    field.on_submit.AddListener([&](const std::string& t) { submitted = t; });
    driver.Type("ignored");  // not focused yet
    EXPECT_EQ(field.Text(), "");
    driver.Tap({540, 960});
    EXPECT_TRUE(field.IsFocused());
    driver.Type("Bjö");
    // Typed text is cut to what still fits. Three characters are there already, so "rn" goes in
    // and "XYZ" is dropped.
    driver.Type("rnXYZ");
    EXPECT_EQ(field.Text(), "Björn");
    driver.Key(keys::kBackspace);
    driver.Key(keys::kBackspace);
    EXPECT_EQ(field.Text(), "Bjö");
    // Return submits the text and gives up the focus but keeps the text, so the "x" typed
    // afterwards goes nowhere.
    driver.Key(keys::kReturn);
    EXPECT_EQ(submitted, "Bjö");
    EXPECT_FALSE(field.IsFocused());
    driver.Type("x");
    EXPECT_EQ(field.Text(), "Bjö");
}

// A phone's keyboard shows while a text field has focus, and only then.
TEST_F(EngineUi, TheKeyboardIsWantedWhileAnInteractableTextFieldHasFocus) {
    TextField& field = Add<TextField>("alias", {0.5f, 0.5f}, {600, 100});
    Add<Button>("OK", {0.5f, 0.2f}, {300, 100});
    const HeadlessPlatform& platform = driver.GetPlatform();
    // A frame runs before the first check, so the answer comes from a UI that has been updated
    // without any focus.
    driver.Step();
    EXPECT_FALSE(platform.TextInputWanted());
    driver.Tap({540, 960});
    EXPECT_TRUE(platform.TextInputWanted());
    driver.Type("ab");
    EXPECT_TRUE(platform.TextInputWanted());
    driver.Tap({540, 1536});  // the button takes the focus away
    EXPECT_FALSE(platform.TextInputWanted());
    driver.Tap({540, 960});
    ASSERT_TRUE(platform.TextInputWanted());
    driver.Key(keys::kReturn);  // submitting lets go of the focus
    EXPECT_FALSE(platform.TextInputWanted());
    // A field that is not interactable does not take the focus from a tap, so the keyboard stays
    // away.
    field.interactable = false;
    driver.Tap({540, 960});
    EXPECT_FALSE(platform.TextInputWanted());
}

// Which keys the game's shortcuts saw go down, and the text left to them.
class ShortcutProbe : public Component {
  public:
    std::vector<int32_t> seen;
    std::string text;

  protected:
    void Update() override {
        for (int32_t key : Input::State().KeysDown()) {
            // The raw state lists the keys that went down, while Input::KeyDown answers false for
            // those the focused field keeps. Asking both leaves just the keys a shortcut may act
            // on.
            if (Input::KeyDown(key)) {
                seen.push_back(key);
            }
        }
        // Text adds up over frames until a test clears it.
        text += Input::Text();
    }
};

TEST_F(EngineUi, AFocusedTextFieldKeepsTypingAndEditingKeysFromShortcutsButNotEscape) {
    TextField& field = Add<TextField>("alias", {0.5f, 0.5f}, {600, 100});
    auto& shortcuts = driver.GetScene().CreateObject("shortcuts").AddComponent<ShortcutProbe>();
    // The table runs twice. Without focus the keys all reach the shortcuts; with focus only those
    // marked true do.
    const struct {
        const char* what;
        int32_t key;
        bool reaches_shortcuts;
    } cases[] = {
        {"a letter", keys::Letter('i'), false},
        {"a digit", '7', false},
        {"space", keys::kSpace, false},
        {"Backspace", keys::kBackspace, false},
        {"Delete", keys::kDelete, false},
        {"Left", keys::kLeft, false},
        {"Right", keys::kRight, false},
        {"Up", keys::kUp, false},
        {"Down", keys::kDown, false},
        {"Home", keys::kHome, false},
        {"End", keys::kEnd, false},
        {"keypad 5", 0x4000005D, false},
        {"Escape", keys::kEscape, true},
        {"Tab", keys::kTab, true},
        {"F1", 0x4000003A, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", not focused");
        shortcuts.seen.clear();
        driver.Key(c.key);
        // Exactly one entry: the key must arrive, and it must not be reported again in a later
        // frame.
        EXPECT_EQ(shortcuts.seen, std::vector<int32_t>{c.key});
    }
    driver.Tap({540, 960});
    ASSERT_TRUE(field.IsFocused());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", focused");
        shortcuts.seen.clear();
        driver.Key(c.key);
        EXPECT_EQ(shortcuts.seen.size(), c.reaches_shortcuts ? 1u : 0u);
        // No key in the table, not even Escape or Tab, may drop the focus. Otherwise the cases
        // after it would be tested against an unfocused field.
        EXPECT_TRUE(field.IsFocused());
    }
    // A character as a keyboard sends it: its key and its text in one frame.
    shortcuts.seen.clear();
    shortcuts.text.clear();
    // These calls go to the platform and run no frame themselves, so the single Step below
    // delivers the key and its text together.
    driver.GetPlatform().Key(keys::Letter('i'));
    driver.GetPlatform().Type("i");
    driver.Step();
    // The letter and digit keys sent in the loop above added nothing, since characters come from
    // text events and not from key events.
    EXPECT_EQ(field.Text(), "i");
    EXPECT_TRUE(shortcuts.seen.empty());
    EXPECT_EQ(shortcuts.text, "");
    // Enter is the field's too; once it lets go of the focus, keys reach the shortcuts again.
    driver.Key(keys::kReturn);
    // The field loses its focus on this very press, but the key that caused it must still stay
    // hidden from the shortcuts.
    EXPECT_TRUE(shortcuts.seen.empty());
    EXPECT_FALSE(field.IsFocused());
    driver.Key(keys::Letter('i'));
    EXPECT_EQ(shortcuts.seen, std::vector<int32_t>{keys::Letter('i')});
}

struct CanvasCase {
    Vec2i screen;
    float expected_scale;
};

class CanvasScale : public testing::TestWithParam<CanvasCase> {};

// The scale is the geometric mean of width / 1080 and height / 1920. For 2160x1920 that is the
// square root of 2 * 1, about 1.41421. Turning the screen to 1920x1080 gives 1.778 * 0.5625 = 1,
// so the controls keep their size.
TEST_P(CanvasScale, ScaleBlendsWidthAndHeight) {
    const CanvasCase c = GetParam();
    HeadlessDriver driver(c.screen);
    Canvas& canvas = driver.GetScene().CreateObject("c").AddComponent<Canvas>();
    EXPECT_NEAR(canvas.ScaleFactor(c.screen), c.expected_scale, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(EngineUi, CanvasScale,
                         testing::Values(CanvasCase{{1080, 1920}, 1.0f},
                                         CanvasCase{{1920, 1080}, 1.0f},
                                         CanvasCase{{540, 960}, 0.5f},
                                         CanvasCase{{2160, 1920}, 1.41421f}));

TEST_F(EngineUi, AnchoredLayoutAdaptsToLandscape) {
    // A bar across the bottom and a corner button, on portrait then landscape screens.
    Image& bar = Add<Image>("bar", {0, 1}, {0, 200});
    // With the anchors at opposite sides the bar stretches between them, and its width of 0 is
    // what gets added to the stretch. It is as wide as the canvas and 200 high, so it starts at
    // 1920 - 200 = 1720.
    bar.anchor_max = {1, 1};
    Button& corner = Add<Button>("close", {1, 0}, {100, 100}, {-20, 20});
    driver.Step();
    EXPECT_EQ(bar.CanvasRect().y, 1720);
    EXPECT_EQ(bar.CanvasRect().w, 1080);
    EXPECT_EQ(corner.CanvasRect().x, 1080 - 100 - 20);
    driver.GetPlatform().Resize({1920, 1080});
    driver.Step();
    EXPECT_EQ(bar.CanvasRect().y, 1080 - 200);
    EXPECT_EQ(bar.CanvasRect().w, 1920);
    EXPECT_EQ(corner.CanvasRect().x, 1920 - 120);
    int clicks = 0;
    corner.on_click.AddListener([&] { ++clicks; });
    // In landscape the scale is still 1 and the button covers x 1800 to 1900 and y 20 to 120, so
    // this taps its centre.
    driver.Tap({1920 - 70, 70});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EngineUi, WidePlacementTakesOverOnWideCanvasesOnly) {
    // A bar across the bottom that becomes a column at the right on a wide canvas.
    Image& bar = Add<Image>("bar", {0, 1}, {0, 200});
    bar.anchor_max = {1, 1};
    // The insets are left, top, right and bottom. At 1920x1080 the column starts at {1500, 40} and
    // measures 1920 - 1500 - 20 = 400 by 1080 - 40 - 40 = 1000.
    bar.wide = Control::Placement::Inset(1500, 40, 20, 40);
    // The last case repeats the first, to show that the normal placement returns when the canvas
    // is no longer wide.
    struct Case {
        Vec2i screen;
        Rect rect;  // canvas units
    } cases[] = {
        {{1080, 1920}, {0, 1720, 1080, 200}},
        {{1920, 1080}, {1500, 40, 400, 1000}},
        // 1.1 times as wide as tall: not wide enough for the column.
        {{1510, 1373}, {0, 1173, 1510, 200}},
        {{1080, 1920}, {0, 1720, 1080, 200}},
    };
    for (const Case& c : cases) {
        driver.GetPlatform().Resize(c.screen);
        driver.Step();
        const Rect r = bar.CanvasRect();
        // Half a unit of slack, because at 1510x1373 the scale is slightly below 1 and the canvas
        // comes out a little wider than 1510.
        EXPECT_NEAR(r.x, c.rect.x, 0.5f) << c.screen.x;
        EXPECT_NEAR(r.y, c.rect.y, 0.5f) << c.screen.x;
        EXPECT_NEAR(r.w, c.rect.w, 0.5f) << c.screen.x;
        EXPECT_NEAR(r.h, c.rect.h, 0.5f) << c.screen.x;
    }
}

TEST_F(EngineUi, ScreenRectOfAControlMatchesTheLayoutEvenWhenHidden) {
    GameObject& panel_obj = driver.GetScene().CreateObject("panel", canvas_obj);
    Control& panel = panel_obj.AddComponent<Control>();
    panel.Place(Control::Placement::Inset(0, 300, 0, 150));
    panel.wide = Control::Placement::Inset(400, 0, 400, 0);
    // The button places the object; the image under it does not.
    Image& under = Add<Image>("button", {0.5f, 1}, {10, 10}, {}, &panel_obj);
    // This goes on the same object as the image, so the two components have competing placements
    // and the image's rect has to follow the button's.
    Button& button = under.GetGameObject().AddComponent<Button>();
    button.Place({1, 1}, {200, 80}, {-20, -20});
    Control outside_canvas;  // never under the canvas: the whole screen
    for (const Vec2i screen : {Vec2i{1080, 1920}, Vec2i{600, 900}, Vec2i{1920, 1080}}) {
        driver.GetPlatform().Resize(screen);
        panel_obj.SetActive(true);
        driver.Step();
        const float s = canvas->ScaleFactor(screen);
        // The cast gives both entries of the list one type, which the loop needs.
        for (const Control* c : {&panel, static_cast<Control*>(&under)}) {
            // Taken while the panel is shown. The panel is then hidden and no frame runs, so
            // ScreenRectOf has to work the rect out itself. The layout is in canvas units, hence
            // the factor s.
            const Rect laid = c->CanvasRect();
            panel_obj.SetActive(false);
            const Rect r = canvas->ScreenRectOf(*c, screen);
            EXPECT_NEAR(r.x, laid.x * s, 1e-3) << screen.x;
            EXPECT_NEAR(r.y, laid.y * s, 1e-3) << screen.x;
            EXPECT_NEAR(r.w, laid.w * s, 1e-3) << screen.x;
            EXPECT_NEAR(r.h, laid.h * s, 1e-3) << screen.x;
            panel_obj.SetActive(true);
        }
    }
    // The driver's screen is 1920x1080 by now, but the rect is worked out for the screen passed
    // in. The panel ends at 1080 across and 1920 - 150 = 1770 down, and the button's corner is 20
    // inside both, at {1060, 1750}.
    const Rect bottom_right = canvas->ScreenRectOf(button, {1080, 1920});
    EXPECT_EQ(bottom_right.x + bottom_right.w, 1080 - 20);
    EXPECT_EQ(bottom_right.y + bottom_right.h, 1920 - 150 - 20);
}

TEST_F(EngineUi, LabelShrinksToFitOnlyWhenAsked) {
    struct Case {
        std::string text;
        float font_size;
        Vec2 rect;
        bool shrink;
    } cases[] = {
        {"Computer's turn - you are Defender", 48, {300, 80}, true},
        {"Computer's turn - you are Defender", 48, {300, 80}, false},
        {"Yes", 48, {300, 80}, true},
        // One word wider than the rect in a tall rect: smaller, not broken inside the word.
        {"Defeat!", 120, {300, 400}, true},
    };
    for (const Case& c : cases) {
        Label& label = Add<Label>("label", {0.5f, 0.5f}, c.rect);
        label.text = c.text;
        label.font_size = c.font_size;
        label.shrink_to_fit = c.shrink;
        driver.Step();
        const auto& overlay = driver.GetPlatform().LastPresented().overlay;
        // The label of the pass before must be gone by now, or its drawing would be counted here
        // as well.
        ASSERT_EQ(overlay.size(), 1u);
        // The bounds start from a real corner and grow over the rest, so the order of the corners
        // does not matter.
        Vec2 lo = overlay[0].corners[0];
        Vec2 hi = overlay[0].corners[0];
        for (const Vec2 corner : overlay[0].corners) {
            lo = {std::min(lo.x, corner.x), std::min(lo.y, corner.y)};
            hi = {std::max(hi.x, corner.x), std::max(hi.y, corner.y)};
        }
        const Vec2 size{hi.x - lo.x, hi.y - lo.y};
        // The larger ratio belongs to the side that limits the text. Above 0.7 means the text was
        // not made much smaller than the rect demands.
        const float fill = std::max(size.x / c.rect.x, size.y / c.rect.y);
        if (c.text == "Yes") {
            EXPECT_GT(size.y, 40) << "a text that fits keeps its size";
        } else if (c.shrink) {
            EXPECT_LE(size.x, c.rect.x) << c.text;
            EXPECT_LE(size.y, c.rect.y) << c.text;
            EXPECT_GT(fill, 0.7f) << c.text << ": no smaller than needed";
        } else {
            EXPECT_GT(size.y, c.rect.y) << "wrapped onto more lines than the rect holds";
        }
        if (c.text == "Defeat!") {
            // At size 120 a word broken over two lines would be taller than this, so the check
            // tells shrinking from breaking.
            EXPECT_LT(size.y, 120) << "one line";
        }
        // The frame after Destroy lets the label leave the scene before the next pass adds its
        // own.
        driver.GetScene().Destroy(label.GetGameObject());
        driver.Step();
    }
}

TEST_F(EngineUi, LabelDrawsTextInItsColour) {
    Label& label = Add<Label>("title", {0.5f, 0.5f}, {800, 200});
    label.text = "Attacker won!";
    label.color = {1, 0.84f, 0, 1};
    driver.Step();
    const auto& overlay = driver.GetPlatform().LastPresented().overlay;
    ASSERT_EQ(overlay.size(), 1u);
    ASSERT_TRUE(overlay[0].texture);
    EXPECT_EQ(overlay[0].color, label.color);
    // Centred in the rect.
    const float mid_x = (overlay[0].corners[0].x + overlay[0].corners[1].x) / 2;
    // The text is narrower than its rect, so it is centred on the screen's middle, 540, with a
    // pixel of slack.
    EXPECT_NEAR(mid_x, 540, 1.0f);
}

}  // namespace
}  // namespace engine

/*
 * Builds the overlays and cards that lie over the screens: waiting, choosing an alias, options,
 * rules and short messages. The builders put their objects on the shared canvas, leave references
 * to them in the UIManager and wire the buttons to its methods, so a press goes to the manager,
 * which can then show or hide what was built. The overlays and cards start inactive. Handlers
 * capture the manager, or a component or label built here, by reference, so these must live as
 * long as the controls that call them.
 */
#include <cmath>
#include <memory>

#include "engine/core/scene.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_field.h"
#include "match/game_manager.h"
#include "presentation/board_coordinates.h"
#include "presentation/last_move_marks.h"
#include "scene/board_notes.h"
#include "scene/ui_art/palette.h"
#include "scene/ui_art/raster.h"
#include "scene/ui_art/rules_text.h"
#include "scene/ui_art/screens.h"
#include "scene/ui_art/ui_behaviours.h"
#include "scene/ui_art/widgets.h"
#include "ui/ambience/loading_animation.h"
#include "ui/ui_manager.h"
#include "ui/view_options.h"

using UiSprites::ButtonStyle;
using Widgets::Spot;

namespace {

// A volume row: the object named `name` carries the scrollbar, its caption and read-out sit
// above the bar.
engine::Scrollbar& VolumeRow(engine::GameObject& card, const char* name, const char* caption,
                             float y, engine::Ref<engine::Label>& readout) {
    // `y` places the bar, not the texts: they start 66 above it and are 56 tall, which leaves a
    // gap of 10. With y = 250 the texts take 184 to 240 and the bar 250 to 306.
    engine::GameObject& object = card.GetScene().CreateObject(name, &card);
    auto& bar = object.AddComponent<engine::Scrollbar>();
    bar.Place({0.5f, 0}, {700, 56}, {0, y});
    bar.handle_size = 0.12f;
    bar.track_color = {0.55f, 0.45f, 0.32f, 1};
    bar.handle_color = UiPalette::kGold;
    Widgets::Text(object, "Caption", caption, 40, UiPalette::kInk, {{0, 0}, {450, 56}, {0, -66}},
                  engine::TextAlign::Left, true);
    engine::Label& value = Widgets::Text(object, "Value", "", 40, UiPalette::kInkSoft,
                                         {{1, 0}, {300, 56}, {0, -66}}, engine::TextAlign::Right);
    // The read-out starts empty and goes back through the caller's reference, while the bar is the
    // return value, so the caller can attach its handler in the same statement.
    readout = engine::Ref<engine::Label>(value);
    return bar;
}

}  // namespace

namespace {

// Eight dots in a ring, fading round it like a comet's tail.
std::shared_ptr<engine::Sprite> Spinner(int n) {
    UiArt::Raster r(n, n);
    const float c = static_cast<float>(n) / 2;
    for (int i = 0; i < 8; ++i) {
        // Each step is an eighth of a turn. The opacity climbs evenly from 0.2 for the first dot
        // to 1 for the last; dot 3, for example, gets 0.2 + 0.8 * 3 / 7, about 0.54.
        const float a = static_cast<float>(i) * 3.14159265f / 4;
        const float alpha = 0.2f + 0.8f * static_cast<float>(i) / 7;
        // The sine is subtracted because the raster's y runs downwards. For n = 120 the centre is
        // 60, the ring's radius 42 and a dot's radius 7.8, so the art reaches 49.8 from the centre
        // and stays inside the picture as it turns.
        r.FillCircle({c + std::cos(a) * c * 0.7f, c - std::sin(a) * c * 0.7f}, c * 0.13f,
                     {1, 0.95f, 0.85f, alpha});
    }
    return engine::Sprite::Create(r.ToTexture(), {0, 0, n, n});
}

}  // namespace

// Makes two separate overlays of the same shape: a group with a dimming blocker and a card. The
// manager is given the group rather than the card, so switching that one object takes the blocker
// along.
void BuildLoadingAndAlias(UiBuild& build) {
    UIManager& ui = build.ui;
    engine::GameObject& loading = Widgets::Group(build.canvas, "Loading");
    ui.loading = engine::Ref<engine::GameObject>(loading);
    Widgets::Blocker(loading, "Block", UiPalette::kDim);
    engine::GameObject& card =
        Widgets::Card(loading, "Card", {{0.5f, 0.5f}, {760, 400}}).GetGameObject();
    engine::Label& text =
        Widgets::Text(card, "Text", "", 52, UiPalette::kInk, {{0.5f, 0}, {680, 160}, {0, 50}},
                      engine::TextAlign::Center, true);
    ui.loading_text = engine::Ref<engine::Label>(text);
    // The waiting indicator above the card turns clockwise, a little under a turn a second.
    engine::Image& spinner =
        Widgets::Picture(card, "Spinner", Spinner(120), {{0.5f, 0}, {120, 120}, {0, -140}}, false);
    spinner.GetGameObject().AddComponent<LoadingAnimation>().speed = -300;
    Widgets::MakeButton(card, "Cancel", "Cancel", ButtonStyle::Slate,
                        {{0.5f, 1}, {320, 110}, {180, -50}}, [&ui] {
                            // The overlay waits for a match: cancelling leaves the queue.
                            if (ui.gm && ui.gm->state == GameManager::PlayerState::Queue) {
                                ui.gm->LeaveQueue();
                            } else {
                                // Reached in every state but Queue, and also when there is no game
                                // manager: `gm` is tested before its state is read.
                                ui.LoadingFinished(true);
                            }
                        });
    // Shown while the server cannot be reached.
    engine::Button& retry =
        Widgets::MakeButton(card, "Retry", "Retry", ButtonStyle::Gold,
                            {{0.5f, 1}, {320, 110}, {-180, -50}}, [&ui] { ui.RetryConnection(); });
    // Retry has a reference of its own because it is switched separately from the overlay: it
    // starts off even when the overlay is shown, until something turns it on.
    ui.loading_retry = engine::Ref<engine::GameObject>(retry.GetGameObject());
    retry.GetGameObject().SetActive(false);
    loading.SetActive(false);

    engine::GameObject& alias = Widgets::Group(build.canvas, "Alias");
    ui.aliasUI = engine::Ref<engine::GameObject>(alias);
    Widgets::Blocker(alias, "Block", UiPalette::kDim);
    engine::GameObject& alias_card =
        Widgets::Card(alias, "Card", {{0.5f, 0.5f}, {860, 620}}).GetGameObject();
    Widgets::Text(alias_card, "Title", "Choose your alias", 56, UiPalette::kInk,
                  {{0.5f, 0}, {760, 90}, {0, 50}}, engine::TextAlign::Center, true);
    Widgets::Text(alias_card, "Hint", "Other players see this name online.", 32,
                  UiPalette::kInkSoft, {{0.5f, 0}, {760, 60}, {0, 140}});
    engine::GameObject& field_object = build.scene.CreateObject("Field", &alias_card);
    auto& field = field_object.AddComponent<engine::TextField>();
    field.Place({0.5f, 0}, {640, 90}, {0, 220});
    field.max_length = 24;
    field.font_size = 44;
    field.background = UiPalette::kIvory;
    // The field's own text is hidden: the label on top shows it, so it can turn red.
    field.text_color = engine::Color::Clear();
    field.placeholder = "";
    // The label uses the field's font size of 44, so it matches the hidden text it stands in for.
    // At 600 wide in a field of 640 it leaves 20 free on either side.
    engine::Label& typed = Widgets::Text(field_object, "Text", "", 44, UiPalette::kInk,
                                         {{0.5f, 0.5f}, {600, 90}}, engine::TextAlign::Left);
    ui.alias_text = engine::Ref<engine::Label>(typed);
    // Copies each edit into the visible label, which would otherwise stay empty. Setting the ink
    // colour again clears a red left by an earlier attempt as soon as the player types.
    field.on_value_changed.AddListener([&typed](const std::string& value) {
        typed.text = value;
        typed.color = UiPalette::kInk;
    });
    // Submitting from the field takes the same path as the OK button; the text passed in is not
    // used.
    field.on_submit.AddListener([&ui](const std::string&) { ui.TryAlias(); });
    // What is wrong with the connection, if anything, with its retry control below.
    ui.alias_status = engine::Ref<engine::Label>(
        Widgets::Text(alias_card, "Status", "", 32, UiPalette::kRed,
                      {{0.5f, 0}, {760, 70}, {0, 330}}, engine::TextAlign::Center));
    // The three buttons are 240 wide at offsets -270, 0 and 270, which leaves gaps of 30. Retry
    // has the middle place, so hiding it does not move the other two.
    Widgets::MakeButton(alias_card, "Cancel", "Cancel", ButtonStyle::Slate,
                        {{0.5f, 1}, {240, 110}, {-270, -50}}, [&ui] { ui.CancelAlias(); });
    engine::Button& retry_alias =
        Widgets::MakeButton(alias_card, "Retry", "Retry", ButtonStyle::Slate,
                            {{0.5f, 1}, {240, 110}, {0, -50}}, [&ui] { ui.RetryConnection(); });
    ui.alias_retry = engine::Ref<engine::GameObject>(retry_alias.GetGameObject());
    retry_alias.GetGameObject().SetActive(false);
    Widgets::MakeButton(alias_card, "OK", "OK", ButtonStyle::Gold,
                        {{0.5f, 1}, {240, 110}, {270, -50}}, [&ui] { ui.TryAlias(); });
    alias.SetActive(false);
}

void BuildClickCapture(UiBuild& build) {
    UIManager& ui = build.ui;
    // One layer on the canvas itself, not tied to a card. A press on it ends in HideModals, just
    // as the closing buttons of the message cards do.
    engine::InputBlocker& layer = Widgets::Blocker(build.canvas, "Click Capture", UiPalette::kDim);
    layer.on_click.AddListener([&ui] { ui.HideModals(); });
    ui.click_capture = engine::Ref<engine::GameObject>(layer.GetGameObject());
    layer.GetGameObject().SetActive(false);
}

// How the board looks, kept between runs; on an object of its own, which stays active while
// the panel is closed.
void BuildViewOptions(UiBuild& build, engine::GameObject& card) {
    auto& view = build.scene.CreateObject("View Options").AddComponent<ViewOptions>();
    // Both colour sets are handed over up front, so the toggle below only has to pass on or off.
    view.standard = StandardBoardColours();
    view.colour_blind = ColourBlindBoardColours();
    // The scene is searched once, here, so the board's coordinates and marks must already exist
    // when this runs. If either is missing its reference stays unset, and the toggles are built
    // all the same.
    if (auto* coordinates = build.scene.FindComponent<BoardCoordinates>())
        view.coordinates = *coordinates;
    if (auto* marks = build.scene.FindComponent<LastMoveMarks>())
        view.marks = *marks;
    engine::Toggle& coordinates = Widgets::ToggleRow(card, "Coordinates", "Coordinates",
                                                     "Letters and numbers along the board",
                                                     {{0.5f, 0}, {760, 100}, {0, 540}});
    coordinates.on_value_changed.AddListener([&view](bool on) { view.SetCoordinates(on); });
    view.coordinates_toggle = engine::Ref<engine::Toggle>(coordinates);
    // This row ends at 670 + 100 = 770, and the card's buttons begin at 960 - 50 - 110 = 800.
    // Another row would need a taller card.
    engine::Toggle& palette = Widgets::ToggleRow(card, "Colour Blind", "Colour-blind palette",
                                                 "Blue and ivory pieces, markers for every eye",
                                                 {{0.5f, 0}, {760, 100}, {0, 670}});
    palette.on_value_changed.AddListener([&view](bool on) { view.SetColourBlind(on); });
    view.colour_blind_toggle = engine::Ref<engine::Toggle>(palette);
}

void BuildOptionsPanel(UiBuild& build) {
    UIManager& ui = build.ui;
    engine::GameObject& card =
        Widgets::Card(build.canvas, "Options", {{0.5f, 0.5f}, {900, 960}}).GetGameObject();
    ui.options = engine::Ref<engine::GameObject>(card);
    Widgets::Text(card, "Title", "Options", 64, UiPalette::kInk, {{0.5f, 0}, {700, 90}, {0, 40}},
                  engine::TextAlign::Center, true);
    // The call fills the manager's read-out reference and returns the bar, whose changes then go
    // straight to the manager.
    VolumeRow(card, "Music", "Music", 250, ui.music_vol)
        .on_value_changed.AddListener([&ui](float v) { ui.SetMusicVolume(v); });
    // The 170 between the two rows has to hold a bar and the next caption: the music bar ends at
    // 306 and this caption starts at 420 - 66 = 354.
    VolumeRow(card, "SFX", "Sound effects", 420, ui.sfx_vol)
        .on_value_changed.AddListener([&ui](float v) { ui.SetSFXVolume(v); });
    // The rules are read from here during a match too.
    Widgets::MakeButton(card, "Rules", "Rules", ButtonStyle::Slate,
                        {{0.5f, 1}, {330, 110}, {-180, -50}}, [&ui] {
                            // Options is closed before the rules open, so the two cards do not lie
                            // over each other.
                            ui.ToggleOptions(false);
                            ui.ToggleRules(true);
                        });
    Widgets::MakeButton(card, "Close", "Done", ButtonStyle::Gold,
                        {{0.5f, 1}, {330, 110}, {180, -50}}, [&ui] { ui.ToggleOptions(false); });
    BuildViewOptions(build, card);
    card.SetActive(false);
}

void BuildRulesPanel(UiBuild& build) {
    UIManager& ui = build.ui;
    engine::GameObject& card =
        Widgets::Card(build.canvas, "Rules", {{0.5f, 0.5f}, {1000, 1040}}).GetGameObject();
    ui.rulesUI = engine::Ref<engine::GameObject>(card);
    // The pager sits on the card it fills, and the two page buttons capture it by reference. They
    // share its life, being children of the same card.
    auto& pager = card.AddComponent<RulesPager>();
    pager.title = engine::Ref<engine::Label>(Widgets::Text(card, "Title", "", 60, UiPalette::kInk,
                                                           {{0.5f, 0}, {780, 90}, {0, 40}},
                                                           engine::TextAlign::Center, true));
    pager.body = engine::Ref<engine::Label>(Widgets::Text(card, "Body", "", 36, UiPalette::kInk,
                                                          {{0.5f, 0}, {860, 700}, {0, 150}},
                                                          engine::TextAlign::TopLeft));
    pager.page_number = engine::Ref<engine::Label>(
        Widgets::Text(card, "Page", "", 32, UiPalette::kInkSoft, {{0.5f, 1}, {200, 50}, {0, -80}}));
    // Kept as a Selectable, like Next below, so the pager holds the control itself and not just
    // its object.
    pager.previous = engine::Ref<engine::Selectable>(Widgets::MakeButton(
        card, "Previous", "\u25C0 Back", ButtonStyle::Slate, {{0, 1}, {260, 100}, {50, -50}},
        [&pager] { pager.Previous(); }, 38));
    pager.next = engine::Ref<engine::Selectable>(Widgets::MakeButton(
        card, "Next", "Next \u25B6", ButtonStyle::Gold, {{1, 1}, {260, 100}, {-50, -50}},
        [&pager] { pager.Next(); }, 38));
    // Title, body and page number were created empty, so the first page is asked for here. This
    // has to follow the assignments above, which give the pager its labels and buttons.
    pager.ShowPage(0);
    Widgets::MakeButton(
        card, "Close", "\u00D7", ButtonStyle::Slate, {{1, 0}, {84, 84}, {-34, 34}},
        [&ui] { ui.ToggleRules(false); }, 40);
    card.SetActive(false);
}

void BuildDialogs(UiBuild& build) {
    UIManager& ui = build.ui;
    ui.secret_txt = SecretText();

    // Unlike the loading and alias overlays, this card and the question below have no blocker of
    // their own; the click layer is a separate object. Only the card's reference is kept, so its
    // text has to be reached through the card: take care when renaming or reordering the children.
    engine::GameObject& text_card =
        Widgets::Card(build.canvas, "Message", {{0.5f, 0.5f}, {860, 700}}).GetGameObject();
    ui.mod_text = engine::Ref<engine::GameObject>(text_card);
    Widgets::Text(text_card, "Text", "", 38, UiPalette::kInk, {{0.5f, 0}, {740, 460}, {0, 60}},
                  engine::TextAlign::Top);
    Widgets::MakeButton(text_card, "Close", "Close", ButtonStyle::Gold,
                        {{0.5f, 1}, {340, 110}, {0, -50}}, [&ui] { ui.HideModals(); });
    text_card.SetActive(false);

    engine::GameObject& ask =
        Widgets::Card(build.canvas, "Question", {{0.5f, 0.5f}, {860, 520}}).GetGameObject();
    ui.mod_yes_no = engine::Ref<engine::GameObject>(ask);
    Widgets::Text(ask, "Text", "", 44, UiPalette::kInk, {{0.5f, 0}, {740, 260}, {0, 60}},
                  engine::TextAlign::Center, true);
    // Made without an action, since what Yes does depends on the question being asked. Until a
    // handler is attached, a press does nothing from here.
    Widgets::MakeButton(ask, "OK", "Yes", ButtonStyle::Gold, {{0.5f, 1}, {330, 110}, {-180, -50}},
                        nullptr);
    // Cancel also closes the input layer, which the dialog's own handlers leave up.
    Widgets::MakeButton(ask, "Cancel", "Not now", ButtonStyle::Slate,
                        {{0.5f, 1}, {330, 110}, {180, -50}}, [&ui] { ui.HideModals(); });
    ask.SetActive(false);
}

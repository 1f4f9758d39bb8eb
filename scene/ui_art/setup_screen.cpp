/*
 * Builds the card on which a new match is set up, with one page for map, opponent and side and
 * another for the rules. The builders create the controls and store references to them in one
 * GameSettings component, and each control's listener calls back into that component. Small helper
 * components on the card then keep the heading, the tabs, the chosen buttons and the dimmed rule
 * captions in step with the state. The order matters: GameSettings is added before the pages, and
 * the tabs are tied up after them, since they read a field the map page fills.
 */
#include <array>

#include "engine/core/scene.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "match/game_manager.h"
#include "scene/ui_art/palette.h"
#include "scene/ui_art/screens.h"
#include "scene/ui_art/ui_behaviours.h"
#include "scene/ui_art/widgets.h"
#include "ui/game_settings.h"
#include "ui/ui_manager.h"

using UiSprites::ButtonStyle;
using Widgets::Spot;

namespace {

// Offsets on both pages are written against this height. The Begin button, 100 high and 40 from
// the bottom, starts at 900, so page content has to end above that.
constexpr engine::Vec2 kCard{1000, 1040};

// The card's heading names the kind of match being set up.
class ModeCaption : public engine::Component {
  public:
    engine::Ref<engine::Label> label;

  protected:
    // The mode is read when the card is enabled, not polled, so a change of mode while the card is
    // open shows only at the next opening. Without a label or a game manager the old text stays.
    void OnEnable() override {
        if (!label || !GameManager::instance) {
            return;
        }
        switch (GameManager::instance->mode) {
            case GameManager::GameMode::AI:
                label->text = "Against the computer";
                break;
            case GameManager::GameMode::Local:
                label->text = "Two players, one device";
                break;
            case GameManager::GameMode::Online:
                label->text = "Online match";
                break;
        }
    }
};

// Against the computer: the standard opponent (at the difficulty below) or the strong engine,
// "Strong" about 0.3 s a move, "Master" about 2 s.
void BuildOpponentChoice(engine::GameObject& page, GameSettings& settings) {
    engine::GameObject& row =
        Widgets::Group(page, "Opponent", Spot{{0.5f, 0}, {900, 70}, {0, 664}});
    // Caption and buttons share one group, so the settings can address the whole row through a
    // single reference.
    settings.opponent_settings = engine::Ref<engine::GameObject>(row);
    Widgets::Text(row, "Caption", "Opponent", 36, UiPalette::kInk, {{0, 0}, {240, 64}},
                  engine::TextAlign::Left, true);
    auto& choice = row.AddComponent<ChoiceRow>();
    const std::array<const char*, 3> names = {"Standard", "Strong", "Master"};
    const engine::Vec2 button{200, 64};
    // The button index doubles as the AI level: 0 Standard, 1 Strong, 2 Master. The buttons start
    // at 240, 450 and 660, and the last one ends at 860 inside the 900-wide row.
    for (int i = 0; i < 3; ++i) {
        engine::Button& b = Widgets::MakeButton(
            row, names[static_cast<size_t>(i)], names[static_cast<size_t>(i)], ButtonStyle::Tab,
            {{0, 0}, button, {240 + static_cast<float>(i) * (button.x + 10), 0}},
            [&settings, &choice, i] {
                // The setting is changed before the row is repainted, so the row's own polling
                // finds both in agreement.
                settings.SetAiLevel(i);
                choice.Choose(i);
            },
            26);
        // The three lists run in parallel: ChoiceRow::Choose uses one index for the image and for
        // its normal and chosen art, so each button must add to all of them.
        choice.buttons.emplace_back(b.GetGameObject().GetComponent<engine::Image>());
        choice.normal.push_back(UiSprites::Button(200, 64, ButtonStyle::Tab));
        choice.chosen.push_back(UiSprites::Button(200, 64, ButtonStyle::TabActive));
    }
    // Polled in the row's Update, so a level changed from somewhere else is also shown.
    choice.chosen_by = [&settings] { return settings.ai_level; };
    // Paints the first state by hand. The row starts with 0 as its chosen index and repaints only
    // on a difference, so at level 0 polling alone would leave the first button in its normal art.
    choice.Choose(settings.ai_level);
}

void BuildMapPage(engine::GameObject& card, GameSettings& settings) {
    engine::GameObject& page = Widgets::Group(card, "Map Page");
    settings.map_ui = engine::Ref<engine::GameObject>(page);

    engine::GameObject& drop_object = card.GetScene().CreateObject("Map", &page);
    auto& dropdown = drop_object.AddComponent<engine::Dropdown>();
    dropdown.Place({0.5f, 0}, {640, 66}, {0, 246});
    dropdown.font_size = 36;
    dropdown.background = UiPalette::kIvory;
    dropdown.text_color = UiPalette::kInk;
    dropdown.highlight = UiPalette::kGoldLight;
    Widgets::Text(drop_object, "Arrow", "\u25BC", 30, UiPalette::kWood,
                  {{1, 0.5f}, {60, 66}, {-6, 0}});
    settings.map_dropdown = engine::Ref<engine::Dropdown>(dropdown);
    dropdown.on_value_changed.AddListener([&settings](int) { settings.GetMap(); });

    Widgets::Picture(page, "Preview Frame", UiSprites::Frame(276, 282),
                     {{0.5f, 0}, {276, 282}, {0, 326}});
    // Starts without a picture and is centred in the frame: 276 - 240 leaves 18 on each side,
    // hence the top at 326 + 18 = 344.
    engine::Image& preview =
        Widgets::Picture(page, "Preview", nullptr, {{0.5f, 0}, {240, 240}, {0, 344}}, false);
    // Keeps a preview that is not square from being stretched to the 240 by 240 box.
    preview.preserve_aspect = true;
    settings.map_preview = engine::Ref<engine::Image>(preview);
    engine::Label& size =
        Widgets::Text(page, "Size", "", 34, UiPalette::kInkSoft, {{0.5f, 0}, {400, 44}, {0, 612}});
    settings.map_size = engine::Ref<engine::Label>(size);

    BuildOpponentChoice(page, settings);

    // The computer's strength and the player's side: matches against the computer only.
    engine::GameObject& ai =
        Widgets::Group(page, "Difficulty", Spot{{0, 0}, {380, 130}, {50, 744}});
    settings.ai_settings = engine::Ref<engine::GameObject>(ai);
    Widgets::Text(ai, "Caption", "Difficulty", 36, UiPalette::kInk, {{0, 0}, {380, 50}},
                  engine::TextAlign::Left, true);
    settings.difficulty_level = engine::Ref<engine::Label>(
        Widgets::Text(ai, "Level", "", 32, UiPalette::kWood, {{1, 0}, {190, 50}, {-10, 0}},
                      engine::TextAlign::Right, true));
    engine::GameObject& bar_object = card.GetScene().CreateObject("Slider", &ai);
    auto& slider = bar_object.AddComponent<engine::Slider>();
    slider.Place({0, 0}, {370, 44}, {0, 60});
    slider.handle_size = 0.14f;
    slider.track_color = {0.55f, 0.45f, 0.32f, 1};
    slider.handle_color = UiPalette::kGold;
    slider.on_value_changed.AddListener([&settings](float v) { settings.SetAiDifficulty(v); });
    settings.difficulty_slider = engine::Ref<engine::Slider>(slider);
    Widgets::Text(ai, "Weaker", "Weaker", 26, UiPalette::kInkSoft, {{0, 1}, {200, 30}},
                  engine::TextAlign::Left);
    Widgets::Text(ai, "Stronger", "Stronger", 26, UiPalette::kInkSoft,
                  {{1, 1}, {200, 30}, {-10, 0}}, engine::TextAlign::Right);

    engine::GameObject& side = Widgets::Group(page, "Side", Spot{{1, 0}, {500, 130}, {-50, 744}});
    settings.team_settings = engine::Ref<engine::GameObject>(side);
    Widgets::Text(side, "Caption", "Play as", 36, UiPalette::kInk, {{0, 0}, {500, 50}},
                  engine::TextAlign::Left, true);
    auto& choice = side.AddComponent<ChoiceRow>();
    const std::array<const char*, 3> names = {"Random", "Attackers", "Defenders"};
    const engine::Vec2 button{160, 70};
    // With a step of 170 the buttons start at 0, 170 and 340, and the last ends at 500, exactly
    // the width of the group. A fourth or a wider button needs a new layout.
    for (int i = 0; i < 3; ++i) {
        engine::Button& b = Widgets::MakeButton(
            side, names[static_cast<size_t>(i)], names[static_cast<size_t>(i)], ButtonStyle::Tab,
            {{0, 0}, button, {static_cast<float>(i) * (button.x + 10), 56}},
            [&settings, &choice, i] {
                // Passes the button index from 0 to 2, while the stored team is read back one
                // lower.
                settings.SetTeam(i);
                choice.Choose(i);
            },
            24);
        choice.buttons.emplace_back(b.GetGameObject().GetComponent<engine::Image>());
        choice.normal.push_back(UiSprites::Button(160, 70, ButtonStyle::Tab));
        choice.chosen.push_back(UiSprites::Button(160, 70, ButtonStyle::TabActive));
    }
    // The team counts from -1, the buttons from 0: team -1 lights Random, 0 Attackers and 1
    // Defenders.
    choice.chosen_by = [&settings] { return settings.team + 1; };
    choice.Choose(settings.team + 1);
}

void BuildRulesPage(engine::GameObject& card, GameSettings& settings) {
    engine::GameObject& page = Widgets::Group(card, "Rules Page");
    settings.advanced_ui = engine::Ref<engine::GameObject>(page);

    const engine::Vec2 row{820, 86};
    // Running top edge of the next row. The custom switch takes 246, the six rules go from 350 to
    // 800 in steps of 90, and the last ends at 886, just above the Begin button.
    float y = 246;
    engine::Toggle& custom = Widgets::ToggleRow(page, "Custom", "Custom rules",
                                                "Off: the map's own rules. On: choose them below.",
                                                {{0.5f, 0}, row, {0, y}});
    settings.custom = engine::Ref<engine::Toggle>(custom);
    custom.on_value_changed.AddListener([&settings](bool) { settings.ToggleCustom(); });
    y += 104;

    struct Rule {
        const char* name;
        const char* caption;
        const char* detail;
        // A pointer to member lets one loop fill six different fields of GameSettings. A new rule
        // needs its own toggle field there and one line in the table.
        engine::Ref<engine::Toggle> GameSettings::*field;
    };
    const Rule rules[] = {
        {"Enclosure", "Enclosure", "The King must be surrounded on all four sides.",
         &GameSettings::enclosure},
        {"Weaponless King", "Weaponless King", "A house rule noted with the match.",
         &GameSettings::weaponless_king},
        {"Shield Wall", "Shield wall", "Rows along the edge can be captured together.",
         &GameSettings::shield_wall},
        {"Defenders Fort", "Defenders' fort", "A King walled in on the edge wins.",
         &GameSettings::defenders_fort},
        {"Kings Throne", "King's throne", "Only the King may stand on the centre square.",
         &GameSettings::kings_throne},
        {"Corner Exit", "Corner exits", "The King escapes through the corners only.",
         &GameSettings::corner_exit},
    };
    // Covers only the rules in the table. The custom switch above is not registered, so its
    // captions are never dimmed by this component.
    auto& shade = page.AddComponent<RuleRowShade>();
    for (const Rule& rule : rules) {
        engine::Toggle& toggle = Widgets::ToggleRow(page, rule.name, rule.caption, rule.detail,
                                                    {{0.5f, 0}, row, {0, y}});
        // Member access binds tighter than the pointer-to-member operator, so this reads as
        // settings.*(rule.field).
        settings.*rule.field = engine::Ref<engine::Toggle>(toggle);
        toggle.on_value_changed.AddListener([&settings](bool) { settings.ShowPreview(); });
        // Relies on ToggleRow putting the toggle directly under a row object that also holds
        // "Caption" and "Detail". The parent is used unchecked; a missing text only leaves its
        // reference unset, which the shading skips.
        engine::Transform* row_object = toggle.GetTransform().Parent();
        RuleRowShade::Row shaded;
        // Stored as a plain component; RuleRowShade::Update casts it back to a toggle to read
        // whether it can be changed.
        shaded.toggle = engine::Ref<engine::Component>(&toggle);
        if (engine::Transform* caption = row_object->Find("Caption")) {
            shaded.caption =
                engine::Ref<engine::Label>(caption->GetGameObject().GetComponent<engine::Label>());
        }
        if (engine::Transform* detail = row_object->Find("Detail")) {
            shaded.detail =
                engine::Ref<engine::Label>(detail->GetGameObject().GetComponent<engine::Label>());
        }
        shade.rows.push_back(shaded);
        y += 90;
    }
}

}  // namespace

void BuildSetupScreen(UiBuild& build) {
    UIManager& ui = build.ui;
    engine::Image& card_image = Widgets::Card(build.canvas, "Set-up", {{0.5f, 0.5f}, kCard});
    engine::GameObject& card = card_image.GetGameObject();
    ui.settingsUI = engine::Ref<engine::GameObject>(card);
    // Built hidden: the screen fills itself from the catalogue each time it is shown.
    card.SetActive(false);

    Widgets::Text(card, "Title", "New Game", 64, UiPalette::kInk, {{0.5f, 0}, {800, 90}, {0, 36}},
                  engine::TextAlign::Center, true);
    engine::Label& mode =
        Widgets::Text(card, "Mode", "", 32, UiPalette::kInkSoft, {{0.5f, 0}, {800, 50}, {0, 112}});
    card.AddComponent<ModeCaption>().label = engine::Ref<engine::Label>(mode);
    Widgets::MakeButton(
        card, "Close", "\u00D7", ButtonStyle::Slate, {{1, 0}, {84, 84}, {-34, 34}},
        [&ui] { ui.HideModals(); }, 40);

    // Added before the tabs and pages because their listeners hold a reference to it.
    auto& settings = card.AddComponent<GameSettings>();
    engine::Button& map_tab = Widgets::MakeButton(
        card, "Map Tab", "Map", ButtonStyle::TabActive, {{0.5f, 0}, {300, 76}, {-160, 164}},
        [&settings] { settings.SwitchPage(0); }, 36);
    engine::Button& rules_tab = Widgets::MakeButton(
        card, "Rules Tab", "Rules", ButtonStyle::Tab, {{0.5f, 0}, {300, 76}, {160, 164}},
        [&settings] { settings.SwitchPage(1); }, 36);

    BuildMapPage(card, settings);
    BuildRulesPage(card, settings);

    auto& tabs = card.AddComponent<PageTabs>();
    // Has to follow BuildMapPage, which fills map_ui. An unset reference counts as "first page
    // hidden", and the Rules tab would be drawn as the active one.
    tabs.first_page = settings.map_ui;
    // Index 0 must be the Map tab, since PageTabs pairs that slot with first_page; the art arrays
    // below use the same order.
    tabs.tabs = {
        engine::Ref<engine::Image>(map_tab.GetGameObject().GetComponent<engine::Image>()),
        engine::Ref<engine::Image>(rules_tab.GetGameObject().GetComponent<engine::Image>())};
    for (size_t i = 0; i < 2; ++i) {
        tabs.normal[i] = UiSprites::Button(300, 76, ButtonStyle::Tab);
        tabs.active[i] = UiSprites::Button(300, 76, ButtonStyle::TabActive);
    }

    // The screen hides itself on Begin; the shared input layer under it goes too.
    Widgets::MakeButton(card, "Begin", "Begin", ButtonStyle::Gold,
                        {{0.5f, 1}, {480, 100}, {0, -40}}, [&settings, &ui] {
                            settings.Begin();
                            ui.ToggleSettings(false);
                        });
}

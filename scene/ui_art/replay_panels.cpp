/*
 * Builds two linked screens under the canvas: the replay of a saved match and the list of saved
 * games that opens it. Each builder creates its widgets, hands the ones that change later to a
 * controller component on the screen's root object, and wires the buttons to that component's
 * methods. Both roots are left inactive when building ends. The replay has to be built first,
 * because the saved games builder looks it up by name under the same canvas.
 */
#include "engine/core/scene.h"
#include "presentation/last_move_marks.h"
#include "scene/ui_art/game_layout.h"
#include "scene/ui_art/palette.h"
#include "scene/ui_art/screens.h"
#include "scene/ui_art/widgets.h"
#include "ui/move_list_view.h"
#include "ui/replay_screen.h"
#include "ui/saved_games.h"
#include "ui/ui_manager.h"

using engine::Control;
using UiSprites::ButtonStyle;
using namespace GameLayout;

namespace {

constexpr int kEntries = 5;
constexpr float kEntryHeight = 124;

// The replay's buttons: a row in the band below the board, two rows at the foot of the left
// column on wide screens.
void Controls(engine::GameObject& screen, ReplayScreen& replay, UIManager& ui) {
    struct Spec {
        const char* name;
        const char* caption;
        std::function<void()> press;
    };
    // Table order is also screen order, and the loop below relies on it: index 2 is the button
    // whose caption the replay keeps, index 5 the gold one. The lambdas refer to the component
    // itself, so it has to live as long as the buttons.
    const Spec specs[] = {
        {"First", "|\u25C0", [&replay] { replay.First(); }},
        {"Back", "\u25C0", [&replay] { replay.Previous(); }},
        {"Play", "Play", [&replay] { replay.ToggleAutoplay(); }},
        {"Forward", "\u25B6", [&replay] { replay.Next(); }},
        {"Last", "\u25B6|", [&replay] { replay.Last(); }},
        {"Close", "Close", [&replay] { replay.Close(); }},
    };
    constexpr engine::Vec2 kSize{150, 96};
    for (int i = 0; i < 6; ++i) {
        // Centres the row: 2.5 is half of the last index, 5. With a step of 166 the offsets run
        // from -415 to 415, which leaves gaps of 16 between buttons 150 wide.
        const float x = (static_cast<float>(i) - 2.5f) * 166;
        engine::Button& b = Widgets::MakeButton(screen, specs[i].name, specs[i].caption,
                                                i == 5 ? ButtonStyle::Gold : ButtonStyle::Slate,
                                                {{0.5f, 1}, kSize, {x, -28}}, specs[i].press, 36);
        const float column_x = kColumnMargin + 8 + static_cast<float>(i % 3) * 124;
        // On wide screens the six buttons fold into two rows of three. The first three sit one
        // button height and a gap of 16 above the others, at -152 against -40.
        const float row_y = i < 3 ? -(40 + 96 + 16) : -40;
        PlaceWide(b.GetGameObject(), Control::Placement::At({0, 1}, {116, 96}, {column_x, row_y}));
        b.GetGameObject().GetComponent<engine::Image>()->wide_sprite =
            UiSprites::Button(116, 96, i == 5 ? ButtonStyle::Gold : ButtonStyle::Slate);
        if (i == 2) {
            if (engine::Transform* label = b.GetGameObject().GetTransform().Find("Label"))
                replay.play_caption = engine::Ref<engine::Label>(
                    label->GetGameObject().GetComponent<engine::Label>());
        }
    }
    // Reads the manager's field as it stands now, so the menu screen has to be built before this
    // one.
    replay.menu = ui.menuUI;
}

}  // namespace

void BuildReplayScreen(UiBuild& build) {
    engine::GameObject& screen = Widgets::Group(build.canvas, "Replay");
    auto& replay = screen.AddComponent<ReplayScreen>();
    if (auto* marks = build.scene.FindComponent<LastMoveMarks>())
        replay.marks = *marks;

    engine::Image& plaque = Widgets::Picture(screen, "Title", UiSprites::Plaque(900, 210),
                                             {{0.5f, 0}, {900, 210}, {0, 24}}, false);
    // The plaque and the position line below it are spaced separately for each layout: 24 + 210
    // ends above 250 on tall screens, 40 + 260 ends above 320 on wide ones. A taller plaque needs
    // both checked.
    plaque.wide = LeftColumn(40, 260);
    plaque.wide_sprite = UiSprites::Plaque(static_cast<int>(kColumnWidth), 260);
    engine::Label& title = Widgets::Text(plaque.GetGameObject(), "Text", "", 40, UiPalette::kIvory,
                                         {}, engine::TextAlign::Center, true);
    title.Place(Control::Placement::Inset(24, 12, 24, 14));
    title.shrink_to_fit = true;
    replay.title = engine::Ref<engine::Label>(title);
    engine::Label& position = Widgets::Text(screen, "Position", "", 40, UiPalette::kGoldLight,
                                            {{0.5f, 0}, {900, 70}, {0, 250}});
    position.wide = LeftColumn(320, 70);
    replay.position = engine::Ref<engine::Label>(position);

    MoveListView& list = BuildMoveList(screen, kListTall, kListWide);
    // The shared builder makes a list that follows the board's journal; clearing it here detaches
    // the replay's list from the match in play.
    list.journal = {};
    // Rows count from 0 but the replay is asked for one more, so picking the first row calls
    // Show(1).
    list.on_pick.AddListener([&replay](int index) { replay.Show(static_cast<size_t>(index) + 1); });
    replay.list = list;
    Controls(screen, replay, build.ui);
    screen.SetActive(false);
}

void BuildSavedGames(UiBuild& build) {
    engine::GameObject& panel = Widgets::Group(build.canvas, "Saved Games");
    auto& saved = panel.AddComponent<SavedGames>();
    Widgets::Blocker(panel, "Block", UiPalette::kDim).on_click.AddListener([&saved] {
        saved.Close();
    });
    // Comes to 990: 140 for the heading, five rows of 124, and 230 for the status line and the
    // bottom buttons.
    constexpr float kCardHeight = 140 + kEntries * kEntryHeight + 230;
    engine::GameObject& card =
        Widgets::Card(panel, "Card", {{0.5f, 0.5f}, {940, kCardHeight}}).GetGameObject();
    Widgets::Text(card, "Title", "Saved games", 60, UiPalette::kInk,
                  {{0.5f, 0}, {800, 90}, {0, 36}}, engine::TextAlign::Center, true);
    for (int i = 0; i < kEntries; ++i) {
        const float y = 140 + static_cast<float>(i) * kEntryHeight;
        // The row index is captured by value, since the loop variable is gone by the time of a
        // press.
        engine::Button& b = Widgets::MakeButton(
            card, "Entry " + std::to_string(i + 1), "", ButtonStyle::Tab,
            {{0.5f, 0}, {840, kEntryHeight - 12}, {0, y}}, [&saved, i] { saved.Pick(i); });
        engine::GameObject& object = b.GetGameObject();
        SavedGames::Entry entry;
        entry.object = object;
        entry.name = engine::Ref<engine::Label>(
            Widgets::Text(object, "Name", "", 36, UiPalette::kInk, {{0, 0}, {780, 54}, {30, 8}},
                          engine::TextAlign::Left, true));
        entry.detail = engine::Ref<engine::Label>(
            Widgets::Text(object, "Detail", "", 28, UiPalette::kInkSoft,
                          {{0, 0}, {780, 44}, {30, 60}}, engine::TextAlign::Left));
        entry.detail->shrink_to_fit = true;
        // Rows are appended in the order they are built, so entries[i] is the row whose button
        // calls Pick(i).
        saved.entries.push_back(entry);
    }
    saved.status = engine::Ref<engine::Label>(Widgets::Text(card, "Status", "", 30, UiPalette::kRed,
                                                            {{0.5f, 1}, {860, 60}, {0, -156}},
                                                            engine::TextAlign::Center));
    saved.previous =
        Widgets::MakeButton(card, "Previous", "\u25C0", ButtonStyle::Slate,
                            {{0.5f, 1}, {160, 100}, {-330, -36}}, [&saved] { saved.Page(-1); })
            .GetGameObject();
    Widgets::MakeButton(card, "Close", "Close", ButtonStyle::Gold,
                        {{0.5f, 1}, {330, 100}, {0, -36}}, [&saved] { saved.Close(); });
    saved.next =
        Widgets::MakeButton(card, "Next", "\u25B6", ButtonStyle::Slate,
                            {{0.5f, 1}, {160, 100}, {330, -36}}, [&saved] { saved.Page(1); })
            .GetGameObject();
    // If no replay screen stands under the canvas yet, the reference is simply left unset.
    if (engine::Transform* replay = build.canvas.GetTransform().Find("Replay"))
        saved.replay = *replay->GetGameObject().GetComponent<ReplayScreen>();
    panel.SetActive(false);
}

// Finds the panel by the names given at build time, "UI" and then "Saved Games", so renaming
// either object breaks the link without an error: a missing object makes the call do nothing.
void OpenSavedGames(engine::Scene& scene) {
    engine::GameObject* ui = scene.Find("UI");
    engine::Transform* panel = ui != nullptr ? ui->GetTransform().Find("Saved Games") : nullptr;
    if (panel != nullptr)
        panel->GetGameObject().SetActive(true);
}

/*
 * Builds the panel that lists the moves: a tinted back with a title, two scroll buttons and a
 * fixed pool of rows, each holding a number and two pressable cells. The row labels start empty;
 * references to them go to the MoveListView on the same panel, and presses come back to that view
 * as calls. The view has to exist before the buttons and rows are made, because their handlers
 * capture it by reference.
 */
#include "engine/core/scene.h"
#include "presentation/move_journal.h"
#include "scene/ui_art/palette.h"
#include "scene/ui_art/screens.h"
#include "scene/ui_art/widgets.h"
#include "ui/move_list_view.h"

using engine::Control;
using UiSprites::ButtonStyle;

namespace {

constexpr int kLines = 24;  // more than the tallest list shows
constexpr float kLineHeight = 44;
// Shared by the title's height and the top inset of the row area, so the rows begin where the
// title ends.
constexpr float kHeader = 52;
constexpr engine::Color kPanel{0.04f, 0.05f, 0.09f, 0.62f};
constexpr engine::Color kCurrent{0.85f, 0.66f, 0.18f, 0.55f};

// A span of the line from `x0` to `x1` (fractions of its width).
Control::Placement Span(float x0, float x1) {
    return {{x0, 0}, {x1, 1}, {0, 0}, {0, 0}, {}};
}

MoveListView::Row Line(engine::GameObject& lines, MoveListView& view, int r) {
    engine::GameObject& line = Widgets::Group(lines, "Line " + std::to_string(r + 1));
    // Rows are stacked by their index: row 0 starts at 0, row 3 at 3 * 44 = 132 below the top of
    // the area.
    line.GetComponent<Control>()->Place(
        {{0, 0}, {1, 0}, {0, 0}, {0, kLineHeight}, {0, static_cast<float>(r) * kLineHeight}});
    MoveListView::Row row;
    row.object = line;
    engine::Label& number =
        Widgets::Text(line, "Number", "", 28, UiPalette::kGoldLight, {}, engine::TextAlign::Right);
    number.Place(Span(0, 0.15f));
    number.shrink_to_fit = true;
    row.number = engine::Ref<engine::Label>(number);
    // Side 0 runs from 0.17 to 0.575 and side 1 from 0.585 to 0.99: the 0.01 taken off each right
    // edge keeps the two cells apart.
    const float edges[] = {0.17f, 0.585f, 1.0f};
    for (int side = 0; side < 2; ++side) {
        engine::GameObject& cell =
            line.GetScene().CreateObject(side == 0 ? "Attacker" : "Defender", &line);
        auto& back = cell.AddComponent<engine::Image>();
        back.Place(Span(edges[side], edges[side + 1] - 0.01f));
        back.color = engine::Color::Clear();
        auto& button = cell.AddComponent<engine::Button>();
        button.Place(Span(edges[side], edges[side + 1] - 0.01f));
        // `r` and `side` are copied, as both are gone by the time of a press. `r` is the row's
        // place in the pool, not the number of a move.
        button.on_click.AddListener([&view, r, side] { view.Pick(r, side); });
        engine::Label& text =
            Widgets::Text(cell, "Text", "", 28, UiPalette::kIvory, {}, engine::TextAlign::Left);
        text.Place(Control::Placement::Inset(10, 0, 6, 0));
        text.shrink_to_fit = true;
        row.moves[static_cast<size_t>(side)] = engine::Ref<engine::Label>(text);
        row.backs[static_cast<size_t>(side)] = engine::Ref<engine::Image>(back);
    }
    return row;
}

}  // namespace

MoveListView& BuildMoveList(engine::GameObject& game, Control::Placement tall,
                            Control::Placement wide) {
    engine::Scene& scene = game.GetScene();
    engine::GameObject& panel = scene.CreateObject("Move List", &game);
    auto& back = panel.AddComponent<engine::Image>();
    back.Place(tall);
    back.wide = wide;
    back.color = kPanel;
    auto& view = panel.AddComponent<MoveListView>();
    view.row_height = kLineHeight;
    view.back = engine::Color::Clear();
    view.current_back = kCurrent;
    // Without a journal in the scene the panel is still built and the view's reference is left as
    // it was.
    if (auto* journal = scene.FindComponent<MoveJournal>())
        view.journal = *journal;

    Widgets::Text(panel, "Title", "Moves", 36, UiPalette::kGoldLight,
                  {{0, 0}, {300, kHeader}, {24, 0}}, engine::TextAlign::Left, true);
    Widgets::MakeButton(
        panel, "Up", "\u25B2", ButtonStyle::Slate, {{1, 0}, {76, 48}, {-96, 5}},
        [&view] { view.Scroll(-3); }, 28);
    Widgets::MakeButton(
        panel, "Down", "\u25BC", ButtonStyle::Slate, {{1, 0}, {76, 48}, {-12, 5}},
        [&view] { view.Scroll(3); }, 28);

    engine::GameObject& lines = Widgets::Group(panel, "Lines");
    lines.GetComponent<Control>()->Place(Control::Placement::Inset(8, kHeader, 12, 6));
    view.area = *lines.GetComponent<Control>();
    // Rows are added in order to a new view, so a row's index in `rows` is the `r` its cells pass
    // to Pick.
    for (int r = 0; r < kLines; ++r)
        view.rows.push_back(Line(lines, view, r));
    return view;
}

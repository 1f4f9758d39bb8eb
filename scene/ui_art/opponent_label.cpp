#include "engine/core/scene.h"
#include "scene/ui_art/palette.h"
#include "scene/ui_art/screens.h"
#include "scene/ui_art/widgets.h"
#include "ui/ui_manager.h"

// Two lines, clear of the board: between the buttons below it on tall screens, under the
// banners of the left column on wide ones. Who the online opponent is, and below it what the
// match is waiting for (the opponent or the connection). It takes no presses and stays hidden
// outside online matches.
void BuildOpponentLabel(UiBuild& build, engine::GameObject& game) {
    using engine::Control;
    UIManager& ui = build.ui;
    engine::GameObject& label = Widgets::Group(game, "Opponent", {{0.5f, 1}, {400, 110}, {0, -22}});
    label.GetComponent<Control>()->wide = Control::Placement::At({0, 0}, {380, 110}, {20, 480});
    ui.opponentUI = engine::Ref<engine::GameObject>(label);
    engine::Label& name =
        Widgets::Text(label, "Name", "", 38, UiPalette::kIvory, {{0.5f, 0}, {400, 56}, {0, 0}},
                      engine::TextAlign::Center, true);
    name.wide = Control::Placement::At({0.5f, 0}, {380, 56});
    name.shrink_to_fit = true;
    engine::Label& note = Widgets::Text(label, "Note", "", 28, UiPalette::kGoldLight,
                                        {{0.5f, 0}, {400, 50}, {0, 58}}, engine::TextAlign::Center);
    note.wide = Control::Placement::At({0.5f, 0}, {380, 50}, {0, 58});
    note.shrink_to_fit = true;
    ui.opponent_name = engine::Ref<engine::Label>(name);
    ui.opponent_note = engine::Ref<engine::Label>(note);
    label.SetActive(false);
}

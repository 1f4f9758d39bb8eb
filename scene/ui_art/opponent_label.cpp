#include "engine/core/scene.h"
#include "scene/ui_art/palette.h"
#include "scene/ui_art/screens.h"
#include "scene/ui_art/widgets.h"
#include "ui/ui_manager.h"

// Two lines at the top of the game screen, between its corner buttons: who the online opponent
// is, and below it what the match is waiting for (the opponent or the connection). It takes no
// presses and stays hidden outside online matches.
void BuildOpponentLabel(UiBuild& build, engine::GameObject& game) {
    UIManager& ui = build.ui;
    engine::GameObject& label = Widgets::Group(game, "Opponent", {{0.5f, 0}, {500, 110}, {0, 22}});
    ui.opponentUI = engine::Ref<engine::GameObject>(label);
    ui.opponent_name = engine::Ref<engine::Label>(
        Widgets::Text(label, "Name", "", 38, UiPalette::kIvory, {{0.5f, 0}, {500, 56}, {0, 0}},
                      engine::TextAlign::Center, true));
    ui.opponent_note = engine::Ref<engine::Label>(
        Widgets::Text(label, "Note", "", 28, UiPalette::kGoldLight, {{0.5f, 0}, {500, 50}, {0, 58}},
                      engine::TextAlign::Center));
    label.SetActive(false);
}

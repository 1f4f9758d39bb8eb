#pragma once

#include "engine/ui/control.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class UIManager;
class MoveListView;

// What every screen builder needs: the canvas to build under and the UIManager whose fields
// it fills and whose operations its controls call.
struct UiBuild {
    engine::Scene& scene;
    engine::GameObject& canvas;
    UIManager& ui;
};

// Each builds one screen or panel under the canvas, in the draw order the canvas keeps
// (later ones on top), and assigns the matching UIManager fields.
void BuildMenuScreen(UiBuild& build);  // menuUI
void BuildGameScreen(UiBuild& build);  // gameUI: dice, banners, result; then resignUI
// Under the game screen `game`: opponentUI with its two lines.
void BuildOpponentLabel(UiBuild& build, engine::GameObject& game);
// Under the game screen `game`: the list of the match's moves, following the board's journal,
// placed by `tall` on tall screens and `wide` on wide ones.
MoveListView& BuildMoveList(engine::GameObject& game, engine::Control::Placement tall,
                            engine::Control::Placement wide);
// replayScreen: a saved match on the board, laid out as the game screen; then the panel of
// saved games that opens it ("UI/Saved Games"), which OpenSavedGames shows.
void BuildReplayScreen(UiBuild& build);
void BuildSavedGames(UiBuild& build);
void OpenSavedGames(engine::Scene& scene);
void BuildLoadingAndAlias(UiBuild& build);  // loading, aliasUI
void BuildClickCapture(UiBuild& build);     // click_capture, under the modal panels
void BuildSetupScreen(UiBuild& build);      // settingsUI with its GameSettings
void BuildOptionsPanel(UiBuild& build);     // options
void BuildRulesPanel(UiBuild& build);       // rulesUI
void BuildDialogs(UiBuild& build);          // mod_text, mod_yes_no

// The scenery under the menu's content: sky, moon, clouds, fairy, hills with lit windows.
void BuildMenuAmbience(engine::GameObject& backdrop);

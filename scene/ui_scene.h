#pragma once

namespace engine {
class Engine;
}

// Builds the screens in `engine`'s scene: the sound manager (mixer groups "Music" and "SFX"
// with the exposed volumes "MusicVol" and "SFXVol", two music and two effect sources), the
// canvas "UI" with the UIManager on it, and under the canvas, back to front: the menu, the
// game screen (dice, turn and repetition banners, result), the resign question, the waiting
// overlay, the alias panel, the input layer "Click Capture", the set-up screen (GameSettings),
// options, rules, the two dialogs, and the screenshot notice. Every control is bound here.
//
// A UIManager or SoundManager that already exists is used, not replaced. Call it after the
// match controller's object exists (the online controls read its online_enabled) and before
// the first frame; the map catalogue (Maps) must be in the scene before the set-up screen is
// first opened. The menu is shown and every panel hidden.
void BuildUiScene(engine::Engine& engine);

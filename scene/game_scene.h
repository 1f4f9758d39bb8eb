#pragma once

#include <string>

namespace engine {
class Engine;
}

struct GameSceneOptions {
    bool online_enabled = false;
    std::string data_folder;      // where the identity file lives
    bool override_prefs = false;  // run the first-start steps at every start
};

// Builds the whole game scene in `engine`: the board model, the match controller and pointer
// input, then the board presentation (BuildBoardScene) and the screens (BuildUiScene). The
// components start with the first frame.
void BuildGameScene(engine::Engine& engine, const GameSceneOptions& options);

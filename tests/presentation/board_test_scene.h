#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "presentation/camera_controller.h"
#include "presentation/creator.h"
#include "presentation/visuals_manager.h"
#include "rules/board.h"
#include "rules/components/board_manager.h"

// A board scene as the game builds it (BuildBoardScene), with a BoardManager, run by any
// engine: the tests bring a headless driver or an offscreen platform.
struct BoardTestScene {
    // With `with_match`, a match controller too (it supplies the team colours).
    explicit BoardTestScene(engine::Engine& engine, bool with_match = false);

    // Installs `board` in the board model and builds its visuals (the builder, colours when
    // there is a match controller, the marker pool).
    void Spawn(Tafl::BoardPtr board);

    engine::Engine& engine;
    BoardManager& bm;
    Creator& creator;
    VisualsManager& visuals;
    CameraController& camera;
};

// An empty W x H board of one theme with the given rule flags.
Tafl::BoardPtr EmptyBoard(int width, int height, const std::string& theme = "Grass",
                          Tafl::Rules rules = {});
void PutPiece(Tafl::Board& board, int x, int y, const std::string& type, int team);
void PutObject(Tafl::Board& board, int x, int y, const std::string& type);

// Children of a scene object, as objects.
std::vector<engine::GameObject*> ChildrenOf(const engine::GameObject& parent);

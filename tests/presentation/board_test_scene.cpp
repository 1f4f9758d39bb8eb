/*
 * Sets up a board scene in an engine for tests and makes the boards shown on it. The constructor
 * creates the model, builds the scene, looks up its components through their static instances and
 * runs one frame. A test then fills a board with EmptyBoard, PutPiece and PutObject and hands it
 * to Spawn.
 */
#include "tests/presentation/board_test_scene.h"

#include "engine/core/game_object.h"
#include "match/game_manager.h"
#include "scene/board_scene.h"

namespace {

BoardManager& MakeModel(engine::Engine& engine, bool with_match) {
    engine::Scene& scene = engine.GetScene();
    BoardManager& bm = scene.CreateObject("BoardManager").AddComponent<BoardManager>();
    if (with_match)
        scene.CreateObject("GameManager").AddComponent<GameManager>();
    return bm;
}

template <class T>
T& Instance() {
    return *T::instance.Get();
}

}  // namespace

// The comma expression builds the scene before the first instance is read; visuals and camera rely
// on that having happened.
BoardTestScene::BoardTestScene(engine::Engine& e, bool with_match)
    : engine(e),
      bm(MakeModel(e, with_match)),
      creator((BuildBoardScene(e), Instance<Creator>())),
      visuals(Instance<VisualsManager>()),
      camera(Instance<CameraController>()) {
    engine.Frame();  // every component starts
}

// The model gets the board first, then the creator, which is passed none, spawns.
void BoardTestScene::Spawn(Tafl::BoardPtr board) {
    bm.board = std::move(board);
    creator.SpawnBoard();
    visuals.SetTeamColors();
    visuals.SetupPools();
}

Tafl::BoardPtr EmptyBoard(int width, int height, const std::string& theme, Tafl::Rules rules) {
    BoardRules model;
    model.DefaultBoard(width, height, theme);
    model.board->name = "Test " + std::to_string(width) + "x" + std::to_string(height);
    model.board->rules = rules;
    return model.board;
}

// Tiles lie row by row: (3, 4) on a board 7 wide is tile 31. Keep x below the width, or (7, 0)
// lands on (0, 1).
void PutPiece(Tafl::Board& board, int x, int y, const std::string& type, int team) {
    auto piece = std::make_shared<Tafl::Piece>();
    piece->type = type;
    piece->team = team;
    piece->can_capture = true;
    board.tiles[static_cast<size_t>(x + y * board.width)]->piece = piece;
}

void PutObject(Tafl::Board& board, int x, int y, const std::string& type) {
    auto obj = std::make_shared<Tafl::Object>();
    obj->type = type;
    obj->can_capture = true;
    board.tiles[static_cast<size_t>(x + y * board.width)]->obj = obj;
}

std::vector<engine::GameObject*> ChildrenOf(const engine::GameObject& parent) {
    std::vector<engine::GameObject*> out;
    for (engine::Transform* t : parent.GetTransform().Children())
        out.push_back(&t->GetGameObject());
    return out;
}

/*
 * Runs the game scene for tests and turns object paths and board squares into taps at screen
 * pixels. The constructor writes identity and settings before it builds the scene, then runs one
 * frame, after which the scene can be tapped. Game state is read through singletons, so a process
 * holds one scene at a time. The functions before the class need no scene: they replay moves by
 * the rules alone and turn a board into text to compare.
 */
#include "tests/online/online_scene.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "boards/serialize.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/control.h"
#include "match/game_manager.h"
#include "presentation/camera_controller.h"
#include "rules/board_fixtures.h"
#include "rules/components/board_manager.h"
#include "rules/rules_match.h"
#include "scene/game_scene.h"
#include "ui/ui_manager.h"

std::string MapText(const std::string& file) {
    std::ifstream in(std::string(TAFL_SOURCE_DIR) + "/assets/maps/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string BoardAfter(const std::vector<Tafl::Move>& moves) {
    BoardRules rules;
    rules.board = Serialize::JsonToBoard(MapText());
    // The fixtures are laid before the match takes the board, so that they are part of the
    // position from the first move on.
    ApplyRuleFixtures(rules);
    RulesMatch match(rules.board);
    std::vector<std::string> events;
    for (const Tafl::Move& move : moves) {
        if (const std::string refusal = match.Play(move, events); !refusal.empty())
            throw std::logic_error(move.ToString() + " is refused: " + refusal);
    }
    return Serialize::BoardToJson(*match.Board().board);
}

std::string PiecePicture(const BoardRules& board) {
    // The King is 'K' whatever his team, and fixtures are not drawn. Each row ends in '/', the
    // last one too: an empty row three squares wide reads ".../".
    std::string out;
    for (int y = 0; y < board.Height(); ++y) {
        for (int x = 0; x < board.Width(); ++x) {
            const Tafl::PiecePtr piece = board.GetPieceAt(x, y);
            out += piece == nullptr ? '.' : piece->IsKing() ? 'K' : piece->team == 0 ? 't' : 'T';
        }
        out += '/';
    }
    return out;
}

OnlineScene::OnlineScene(const Options& options)
    : driver_(std::make_unique<engine::HeadlessDriver>(engine::Vec2i{1080, 1920}, 1.0 / 60.0,
                                                       std::string(TAFL_SOURCE_DIR) + "/assets")) {
    std::filesystem::create_directories(options.data_dir);
    if (!options.identity.empty()) {
        // The unnamed stream closes at the end of this statement, so the identity is on disk
        // before the scene is built.
        std::ofstream(options.data_dir / "id", std::ios::binary) << options.identity;
    }
    engine::Engine& engine = driver_->GetEngine();
    engine.OpenSettings(options.data_dir.string());
    engine::Settings& settings = *engine.GetSettings();
    settings.SetString("played_before", "true");
    settings.SetString("server_address", "127.0.0.1");
    settings.SetFloat("server_port", options.port);
    BuildGameScene(engine, GameSceneOptions{options.online, options.data_dir.string(), false});
    canvas_ = engine.GetScene().Find("UI");
    driver_->Step();
}

OnlineScene::~OnlineScene() {
    driver_->GetEngine().Quit();
}

GameManager& OnlineScene::Gm() {
    return *GameManager::instance;
}

BoardManager& OnlineScene::Bm() {
    return *BoardManager::instance;
}

UIManager& OnlineScene::Ui() {
    return *UIManager::instance;
}

engine::GameObject& OnlineScene::Object(const std::string& path) {
    engine::Transform* found = canvas_ ? canvas_->GetTransform().Find(path) : nullptr;
    if (found == nullptr)
        throw std::runtime_error("no object " + path + " under the canvas");
    return found->GetGameObject();
}

bool OnlineScene::Shown(const std::string& path) {
    // A path that matches nothing throws instead of counting as hidden, so a misspelt path cannot
    // pass as false.
    return Object(path).ActiveInHierarchy();
}

void OnlineScene::Tap(const std::string& path) {
    engine::GameObject& object = Object(path);
    if (!object.ActiveInHierarchy())
        throw std::runtime_error(path + " is not shown");
    auto* control = object.GetComponent<engine::Control>();
    if (control == nullptr)
        throw std::runtime_error(path + " is no control");
    const engine::Rect r = control->CanvasRect();
    // The control's rectangle is in canvas units and the driver taps in pixels: with x = 100, w =
    // 200 and a scale of 1.5 the tap lands at (100 + 100) * 1.5 = 300.
    const float scale =
        canvas_->GetComponent<engine::Canvas>()->ScaleFactor(driver_->GetEngine().ScreenSize());
    driver_->Tap({(r.x + r.w * 0.5f) * scale, (r.y + r.h * 0.5f) * scale});
    driver_->Step();
}

void OnlineScene::SettleCamera() {
    // At 1/60 s a frame the limit is 600 / 60 = 10 s of game time, after which the loop gives up.
    for (int i = 0; i < 600 && CameraController::instance && CameraController::instance->has_target;
         ++i) {
        driver_->Step();
    }
}

void OnlineScene::TapSquare(int x, int y) {
    SettleCamera();
    // Squares are one world unit wide, so square (3, 4) has its centre at (3.5, 4.5). The camera
    // is settled first because the pixel depends on where it stands.
    const engine::Vec2 screen = engine::Camera::Main()->WorldToScreen({x + 0.5f, y + 0.5f, 0});
    driver_->Tap(screen);
}

void OnlineScene::Play(int fx, int fy, int tx, int ty) {
    TapSquare(fx, fy);
    TapSquare(tx, ty);
}

void OnlineScene::RunPastPoll() {
    // Slightly more than the half second between polls, so one falls within the run wherever the
    // timer stands.
    driver_->RunFor(0.55);
}

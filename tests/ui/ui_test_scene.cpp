/*
 * Runs the game's screens in a headless engine and lets tests use them as a player would. A tap
 * goes from a path under the "UI" canvas to the object, from there to a point in screen pixels,
 * and then to the driver, which runs another frame so the result can be checked at once. Wrong
 * paths and hidden objects throw instead of failing an assertion, so a test stops at the step that
 * went wrong. The managers are reached through their global instances, so those accessors need a
 * scene that is already built.
 */
#include "tests/ui/ui_test_scene.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "boards/components/maps.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "match/game_manager.h"
#include "presentation/camera_controller.h"
#include "rules/components/board_manager.h"
#include "scene/game_scene.h"
#include "scene/ui_scene.h"
#include "ui/game_settings.h"
#include "ui/ui_manager.h"

void WorldPresses::Update() {
    // Adds at most one per frame, however the press came about.
    world_downs += engine::Input::PointerDownOnWorld() ? 1 : 0;
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running side by side, the counter the folders within
    // one: the first ends in _0, the next in _1. A leftover folder under a reused id is emptied
    // first.
    path_ = std::filesystem::temp_directory_path() /
            ("tafl_ui_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The overload with an error code is used because an exception leaving a destructor would end
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

UiTestScene::UiTestScene(const std::filesystem::path& data_dir, bool played_before,
                         engine::Vec2i screen, bool whole_game)
    : driver_(std::make_unique<engine::HeadlessDriver>(screen, 1.0 / 60.0,
                                                       std::string(TAFL_SOURCE_DIR) + "/assets")) {
    engine::Engine& engine = driver_->GetEngine();
    // Settings are opened and marked before any object is made, so the scene finds them in place
    // from its first frame.
    engine.OpenSettings(data_dir.string());
    if (played_before) {
        engine.GetSettings()->SetString("played_before", "true");
    }
    engine::Scene& scene = engine.GetScene();
    world_ = &scene.CreateObject("World").AddComponent<WorldPresses>();
    if (whole_game) {
        BuildGameScene(engine, GameSceneOptions{false, data_dir.string(), false});
    } else {
        scene.CreateObject("Maps").AddComponent<Maps>();
        scene.CreateObject("BoardManager").AddComponent<BoardManager>();
        auto& gm = scene.CreateObject("GameManager").AddComponent<GameManager>();
        // Keeps the manager's data in the test's own folder; set before the first frame runs.
        gm.data_folder = data_dir.string();
        BuildUiScene(engine);
    }
    canvas_ = scene.Find("UI");
    driver_->Step();
}

GameManager& UiTestScene::Gm() {
    return *GameManager::instance;
}

UIManager& UiTestScene::Ui() {
    return *UIManager::instance;
}

Maps& UiTestScene::Catalogue() {
    return *Maps::instance;
}

GameSettings& UiTestScene::Settings() {
    return Get<GameSettings>("Set-up");
}

engine::GameObject& UiTestScene::Object(const std::string& path) {
    engine::Transform* found = canvas_->GetTransform().Find(path);
    if (found == nullptr) {
        throw std::runtime_error("no object " + path + " under the canvas");
    }
    return found->GetGameObject();
}

engine::Vec2 UiTestScene::ScreenPoint(const engine::Control& control, engine::Vec2 fraction) {
    const engine::Rect r = control.CanvasRect();
    // Control rects are in canvas units, taps in pixels. A control at x = 100, 200 wide, tapped at
    // 0.5 with a scale of 0.5 gives (100 + 100) * 0.5 = 100.
    const float scale =
        canvas_->GetComponent<engine::Canvas>()->ScaleFactor(driver_->GetEngine().ScreenSize());
    return {(r.x + r.w * fraction.x) * scale, (r.y + r.h * fraction.y) * scale};
}

void UiTestScene::Tap(const std::string& path, engine::Vec2 fraction) {
    engine::GameObject& object = Object(path);
    // A tap is only a position, so for a hidden object it would land on whatever else is there.
    if (!object.ActiveInHierarchy()) {
        throw std::runtime_error(path + " is not shown");
    }
    auto* control = object.GetComponent<engine::Control>();
    if (control == nullptr) {
        throw std::runtime_error(path + " is no control");
    }
    TapAt(ScreenPoint(*control, fraction));
}

void UiTestScene::TapAt(engine::Vec2 screen_px) {
    driver_->Tap(screen_px);
    driver_->Step();
}

void UiTestScene::ChooseMap(const std::string& name) {
    const auto& names = Catalogue().GetMapNames();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) {
        throw std::runtime_error(name + " is no map");
    }
    // Relies on the dropdown listing the maps in the catalogue's order.
    const int index = static_cast<int>(found - names.begin());
    auto& dropdown = Get<engine::Dropdown>("Set-up/Map Page/Map");
    Tap("Set-up/Map Page/Map");
    const engine::Rect row = dropdown.RowRect(index);
    // Canvas units equal pixels on the 1080 x 1920 screen the tests use.
    TapAt({row.x + row.w * 0.5f, row.y + row.h * 0.5f});
    if (dropdown.Value() != index) {
        throw std::runtime_error(name + " was not chosen");
    }
}

void UiTestScene::SettleCamera() {
    // Gives up quietly after 600 frames, ten seconds at 60 a second, and returns at once when
    // there is no camera controller.
    for (int i = 0; i < 600 && CameraController::instance && CameraController::instance->has_target;
         ++i)
        driver_->Step();
}

void UiTestScene::TapSquare(int x, int y) {
    // The screen position depends on the camera, so it must be at rest before the square is
    // converted. Square (4, 2) is tapped at its middle, (4.5, 2.5).
    SettleCamera();
    TapAt(engine::Camera::Main()->WorldToScreen({x + 0.5f, y + 0.5f, 0}));
}

/*
 * Assembles the playable scene by creating the objects for the board model, the match controller
 * and pointer input, then calling the builders for the board, the hint marks and the screens. The
 * options reach the match controller as plain field values. Two steps come last because they look
 * up what the builders made: the screenshot folder and the camera's clear area.
 */
#include "scene/game_scene.h"

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "match/game_manager.h"
#include "presentation/interaction_manager.h"
#include "rules/components/board_manager.h"
#include "scene/board_scene.h"
#include "scene/hint_scene.h"
#include "scene/layers.h"
#include "scene/ui_scene.h"
#include "ui/screen_shot.h"

namespace {

// The board camera aims into the part of the screen the game screen's layout leaves clear.
void AimIntoTheBoardArea(engine::Scene& scene) {
    // Found by name, so both the board and the UI must have been built already. If a piece is
    // missing, the camera keeps its own area.
    engine::GameObject* camera_object = scene.Find("Main Camera");
    engine::GameObject* ui = scene.Find("UI");
    engine::Camera* camera =
        camera_object != nullptr ? camera_object->GetComponent<engine::Camera>() : nullptr;
    engine::Canvas* canvas = ui != nullptr ? ui->GetComponent<engine::Canvas>() : nullptr;
    engine::Transform* area = ui != nullptr ? ui->GetTransform().Find("Game/Board Area") : nullptr;
    if (camera == nullptr || canvas == nullptr || area == nullptr)
        return;
    camera->safe_area = [canvas = engine::Ref<engine::Canvas>(canvas),
                         area = engine::Ref<engine::Control>(
                             area->GetGameObject().GetComponent<engine::Control>())](
                            engine::Vec2i screen) {
        // Runs at each call, not once, so it follows the current screen size. With the canvas or
        // area gone it yields the whole screen, such as 0, 0, 1920, 1080.
        if (!canvas || !area)
            return engine::Rect{0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y)};
        return canvas->ScreenRectOf(*area, screen);
    };
}

}  // namespace

void BuildGameScene(engine::Engine& engine, const GameSceneOptions& options) {
    engine::Scene& scene = engine.GetScene();

    scene.CreateObject("BoardManager").AddComponent<BoardManager>();

    auto& gm = scene.CreateObject("GameManager").AddComponent<GameManager>();
    gm.online_enabled = options.online_enabled;
    gm.data_folder = options.data_folder;
    gm.override_prefs = options.override_prefs;
    gm.team_colors = {engine::Color{0.71f, 0.19f, 0.16f, 1}, engine::Color{0.95f, 0.91f, 0.80f, 1}};

    auto& interaction = scene.CreateObject("InteractionManager").AddComponent<InteractionManager>();
    // These masks must match the layers the board templates give their colliders, or presses would
    // miss tiles or pieces.
    interaction.tile_mask = SceneLayers::kTileMask;
    interaction.piece_mask = SceneLayers::kPieceMask;

    BuildBoardScene(engine);
    BuildHintMarks(engine);
    BuildUiScene(engine);
    // Screenshots go beside the settings unless a stored setting says otherwise.
    if (auto* shot = scene.FindComponent<ScreenShot>(); shot && !options.data_folder.empty()) {
        // A folder "save" gives "save/screenshots/". An empty folder is skipped above, since it
        // would point at the file system root.
        shot->output_path = options.data_folder + "/screenshots/";
    }
    AimIntoTheBoardArea(scene);
}

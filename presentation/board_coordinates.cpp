#include "presentation/board_coordinates.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/sprite_renderer.h"
#include "presentation/camera_controller.h"
#include "rules/components/board_manager.h"
#include "rules/notation.h"

int BoardCoordinates::LabelCount() const {
    return static_cast<int>(GetGameObject().GetTransform().Children().size());
}

void BoardCoordinates::LateUpdate() {
    std::array<int, 2> wanted{0, 0};
    const bool laid = tiles && !tiles->GetTransform().Children().empty();
    if (shown && laid && BoardManager::instance && BoardManager::instance->board)
        wanted = BoardManager::instance->GetDimensions();
    // Before the board is laid too, so that the first framing leaves the room.
    if (CameraController::instance)
        CameraController::instance->edge = shown ? room : 0;
    if (wanted != laid_)
        Rebuild(wanted[0], wanted[1]);
}

void BoardCoordinates::Rebuild(int width, int height) {
    laid_ = {width, height};
    engine::Transform& self = GetGameObject().GetTransform();
    std::vector<engine::Transform*> old = self.Children();
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        GetScene().DestroyImmediate((*it)->GetGameObject());
    if (!label_art)
        return;
    auto label = [&](const std::string& name, const std::string& text, float x, float y) {
        engine::GameObject& object = GetScene().CreateObject(name, &GetGameObject());
        object.GetTransform().SetPosition({x, y, 0});
        auto& r = object.AddComponent<engine::SpriteRenderer>();
        r.sprite = label_art(text);
        r.sorting_layer = sorting_layer;
        r.sorting_order = 5;
    };
    // The names of the bottom row's squares start with the column, the left column's end
    // with the row.
    for (int x = 0; x < width; ++x) {
        const std::string square = Notation::SquareName({x, 0});
        label("Column " + square.substr(0, 1), square.substr(0, 1), static_cast<float>(x) + 0.5f,
              -gap);
    }
    for (int y = 0; y < height; ++y) {
        const std::string row = Notation::SquareName({0, y}).substr(1);
        label("Row " + row, row, -gap, static_cast<float>(y) + 0.5f);
    }
}

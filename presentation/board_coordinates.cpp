/*
 * Keeps a set of edge labels in step with the board's size. LateUpdate compares the wanted size
 * with laid_ and calls Rebuild only when they differ; 0 by 0 stands for no labels. Start
 * separately gives the camera a callback for the room they need, using the same LabelScale as the
 * drawing.
 */
#include "presentation/board_coordinates.h"

#include <algorithm>
#include <cmath>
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

float BoardCoordinates::LabelScale(int squares) {
    // Grows with the square root: 36 squares give 2, while 4 squares stay at 1.
    return std::max(1.0f, std::sqrt(static_cast<float>(squares) / 9));
}

// The camera asks for the room as it frames a board, before the labels are made.
void BoardCoordinates::Start() {
    if (!CameraController::instance)
        return;
    // The callback holds a Ref and tests it, so it answers 0 once this object is gone.
    CameraController::instance->edge_room = [self = engine::Ref<BoardCoordinates>(*this)](
                                                int width, int height) {
        return self && self->shown ? self->room * LabelScale(std::max(width, height)) : 0.0f;
    };
}

void BoardCoordinates::LateUpdate() {
    std::array<int, 2> wanted{0, 0};
    const bool laid = tiles && !tiles->GetTransform().Children().empty();
    // Hiding the labels or clearing the board leaves 0 by 0 wanted, which makes Rebuild remove the
    // old ones.
    if (shown && laid && BoardManager::instance && BoardManager::instance->board)
        wanted = BoardManager::instance->GetDimensions();
    if (wanted != laid_)
        Rebuild(wanted[0], wanted[1]);
}

void BoardCoordinates::Rebuild(int width, int height) {
    // Recorded even if no label_art is set, so the rebuild is not repeated every frame.
    laid_ = {width, height};
    engine::Transform& self = GetGameObject().GetTransform();
    // A copy, since destroying children changes the list. Every child goes, so nothing else should
    // be parented here.
    std::vector<engine::Transform*> old = self.Children();
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        GetScene().DestroyImmediate((*it)->GetGameObject());
    if (!label_art)
        return;
    const float scale = LabelScale(std::max(width, height));
    // Only the gap scales: 0.22 + 0.24 = 0.46 at scale 1, 0.70 at scale 2 with the default values.
    const float away = frame + gap * scale;
    auto label = [&](const std::string& name, const std::string& text, float x, float y) {
        engine::GameObject& object = GetScene().CreateObject(name, &GetGameObject());
        object.GetTransform().SetPosition({x, y, 0});
        object.GetTransform().SetLocalScale({scale, scale, 1});
        auto& r = object.AddComponent<engine::SpriteRenderer>();
        r.sprite = label_art(text);
        r.sorting_layer = sorting_layer;
        r.sorting_order = 5;
    };
    // The names of the bottom row's squares start with the column; past z, columns are
    // numbered as moves on such boards are written.
    for (int x = 0; x < width; ++x) {
        // Column 0 takes the "a" of its square's name; x = 26 is labelled "26".
        const std::string column =
            x < 26 ? Notation::SquareName({x, 0}).substr(0, 1) : std::to_string(x);
        label("Column " + column, column, static_cast<float>(x) + 0.5f, -away);
    }
    for (int y = 0; y < height; ++y) {
        const std::string row = std::to_string(y + 1);
        label("Row " + row, row, -away, static_cast<float>(y) + 0.5f);
    }
}

#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
struct Sprite;
}

// The squares' names along the board's edges while a board is laid: the column letters a, b,
// ... under the bottom edge and the row numbers 1, 2, ... (from the bottom) left of the left
// edge, as moves are written. Made again for every new board size; while shown, the camera
// leaves room for them around the board.
class BoardCoordinates : public engine::Component {
  public:
    // Set in the scene.
    engine::Ref<engine::GameObject> tiles;  // container "Tiles": a board is laid when it has any
    std::function<std::shared_ptr<engine::Sprite>(const std::string&)> label_art;
    float gap = 0.45f;   // from the board's edge to a label's centre, in squares
    float room = 0.45f;  // what the camera adds around the board for them
    std::string sorting_layer = "Tiles";

    bool shown = true;

    // Names "Column a" ... and "Row 1" ..., children of this object.
    int LabelCount() const;

  protected:
    void LateUpdate() override;

  private:
    void Rebuild(int width, int height);

    std::array<int, 2> laid_{0, 0};
};

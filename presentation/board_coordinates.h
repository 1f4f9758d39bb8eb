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
    float frame = 0.22f;  // the frame's thickness, in squares: labels go beyond it
    float gap = 0.24f;    // from the frame to a label's centre
    float room = 0.48f;   // what the camera adds around the board for them
    std::string sorting_layer = "Tiles";

    bool shown = true;

    // Names "Column a" ... and "Row 1" ..., children of this object.
    int LabelCount() const;
    // How much larger than on a 9 x 9 board the labels are drawn on a board whose longer side
    // is `squares`, so that they stay legible where the squares get small: 1 up to 9 squares.
    static float LabelScale(int squares);

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    void Rebuild(int width, int height);

    std::array<int, 2> laid_{0, 0};
};

#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/gfx/sprite.h"

// At start, lays a floor of random tiles: a new top-level object "Background" at the origin
// with one child per square of the grid, named "column_row" (e.g. "3_7"), at (column, row, 0),
// showing one of `bg_tiles` on the sorting layer "Background". A grid of width or height 0
// leaves "Background" empty.
class RandomizeBg : public engine::Component {
  public:
    std::vector<std::shared_ptr<engine::Sprite>> bg_tiles;
    // The grid's first column and row, and its size in squares.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

  protected:
    void Start() override;
};

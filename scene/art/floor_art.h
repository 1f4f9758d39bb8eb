#pragma once

#include <memory>
#include <vector>

#include "engine/gfx/sprite.h"

// The hall's floor around the board, drawn in code once per process: dark slate flagstones
// one world unit square (pivot at the lower-left corner, as tiles), and small things lying on
// them (pebbles, straw, a leaf; pivot at the centre).
struct FloorArt {
    std::vector<std::shared_ptr<engine::Sprite>> flagstones;
    std::vector<std::shared_ptr<engine::Sprite>> litter;
};

const FloorArt& GetFloorArt();

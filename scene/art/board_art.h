#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"

// The board's art, drawn in code the first time it is asked for and kept for the process.
// Sprites are 128 pixels per world unit unless noted; tiles and fixtures have their pivot at
// the lower-left corner (they sit at the square's corner), pieces and effects at the centre.
struct BoardArt {
    static constexpr float kPixelsPerUnit = 128;
    // Thickness of the board's frame in world units: the camera leaves a quarter square.
    static constexpr float kFrameThickness = 0.22f;

    // The tile themes; each has two looks laid out as a checker (TileLooks).
    static const std::vector<std::string>& TileThemes();
    // A theme's looks, painted the first time a board of that theme is laid rather than at
    // start-up. Main thread only.
    static const std::vector<std::shared_ptr<engine::Sprite>>& TileLooks(const std::string& theme);

    // The frame. Our sprite renderer flips a sprite in place, not about its pivot, so the frame
    // sprites are drawn in one quadrant of a region twice their size with the pivot at its
    // centre: flipping then mirrors the art about the pivot, onto the other side of the line.
    std::shared_ptr<engine::Sprite> border;  // art right of and above the pivot (a right side)
    std::shared_ptr<engine::Sprite> corner;  // art right of and below the pivot (bottom right)
    std::shared_ptr<engine::Sprite> shadow;  // soft rectangle, one unit per square
    std::shared_ptr<engine::Sprite> table;   // the backdrop behind the board

    // Pieces: the team-tinted top, its darker side below it, and the drop shadow.
    std::shared_ptr<engine::Sprite> piece_top;
    std::shared_ptr<engine::Sprite> king_top;
    std::shared_ptr<engine::Sprite> piece_side;
    std::shared_ptr<engine::Sprite> king_side;
    std::shared_ptr<engine::Sprite> piece_shadow;

    std::shared_ptr<engine::Sprite> throne;
    std::shared_ptr<engine::Sprite> exit;

    std::shared_ptr<engine::Sprite> marker;
    std::shared_ptr<engine::Sprite> highlight;
    std::shared_ptr<engine::Sprite> flash;
    std::shared_ptr<engine::Sprite> glow;
    std::shared_ptr<engine::Sprite> puff;
    std::shared_ptr<engine::Sprite> spark;

    // The map previews' square pictures.
    std::shared_ptr<engine::Texture> attacker_icon;
    std::shared_ptr<engine::Texture> defender_icon;
    std::shared_ptr<engine::Texture> king_icon;
    std::shared_ptr<engine::Texture> exit_icon;
    std::shared_ptr<engine::Texture> blank_icon;
};

// Drawn once, on first use, on the calling thread.
const BoardArt& GetBoardArt();

#pragma once

#include "engine/core/physics_2d.h"

// Physics layers of the board's colliders: tiles on one, pieces on another, so a press can ask
// for a piece first and a square second.
namespace SceneLayers {
inline constexpr int kTile = 8;
inline constexpr int kPiece = 9;
inline constexpr engine::LayerMask kTileMask = engine::LayerBit(kTile);
inline constexpr engine::LayerMask kPieceMask = engine::LayerBit(kPiece);
}  // namespace SceneLayers

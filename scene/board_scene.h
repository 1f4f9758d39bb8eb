#pragma once

#include <string>

namespace engine {
class Engine;
}

// The board presentation's part of the scene.
//
// BuildBoardScene(engine) creates, in engine's scene:
//   - the sorting layers, back to front: Background, Default, Tiles, Objects, Markers,
//     Pieces, Effects;
//   - the board art (drawn once in code) and the templates under kTemplateFolder:
//       Tiles/Grass, Tiles/Wood, Tiles/Ice, Tiles/Meadow   tile: sprite, collider on the tile
//                                                          layer (SceneLayers::kTile)
//       Pieces/Swede, Pieces/King    Body (team-tinted "_TeamColor") > Side, Shadow, Hit
//                                    (collider on the piece layer), Animator Pickup/Drop
//       Objects/KingsThrone, Objects/Exit   fixture sprite and behaviour
//       Effects/StepMarker, Effects/SquareHighlight, Effects/DestroyEffect,
//       Effects/DustCloud, Effects/Dust, Effects/ExitEffect
//   - the empty containers "Tiles", "Pieces" and "Objects";
//   - "Main Camera" (orthographic, at depth -4) with the table backdrop as its child;
//   - the objects "Creator", "VisualsManager" and "CameraController" with their components
//     and every value they take from the scene (sprites, theme list, templates, containers,
//     camera, speeds);
//   - the map catalogue "Maps" with its five preview icons, unless a Maps component exists
//     already, in which case that one gets the icons it lacks.
// Components start with the next frame.
void BuildBoardScene(engine::Engine& engine);

// Where the board's templates are registered.
inline const std::string kTemplateFolder = "Prefabs/";
// The themes "Random" picks from.
inline const std::string kThemeList = "Grass\nWood\nIce\nMeadow\n";

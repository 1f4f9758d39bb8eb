#pragma once

#include <string>

#include "rules/board.h"

// Creates board records from type strings. Unknown types raise std::invalid_argument naming
// the type.
namespace TypeMap {

// "" gives none; only "Grass" has a mapping.
Tafl::TilePtr TypeToTile(const std::string& type, int x, int y);
// "" gives none; "Swede" and "King" give a team-0 piece that can capture.
Tafl::PiecePtr TypeToPiece(const std::string& type);
// "Exit" and "KingsThrone" give a fixture that can capture; "" is an error here.
Tafl::ObjectPtr TypeToObject(const std::string& type);

}  // namespace TypeMap

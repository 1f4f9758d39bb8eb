/*
 * Builds fresh board records from type names, refusing unknown names with an exception so that a
 * bad type cannot slip into a board as an empty square.
 */
#include "boards/type_map.h"

#include <memory>
#include <stdexcept>

using namespace Tafl;

namespace {

std::invalid_argument NoMapping(const std::string& type, const char* record) {
    return std::invalid_argument("Type: " + type + " does not have a Tafl." + record + " mapping");
}

}  // namespace

namespace TypeMap {

TilePtr TypeToTile(const std::string& type, int x, int y) {
    if (type.empty()) {
        return nullptr;
    }
    if (type != kGrass) {
        throw NoMapping(type, "Tile");
    }
    auto tile = std::make_shared<Tile>();
    tile->type = type;
    // The position is stored as given; keeping it within a board is up to the caller.
    tile->x = x;
    tile->y = y;
    return tile;
}

PiecePtr TypeToPiece(const std::string& type) {
    if (type.empty()) {
        return nullptr;
    }
    if (type != kSwede && type != kKing) {
        throw NoMapping(type, "Piece");
    }
    return std::make_shared<Piece>(Piece{type, 0, true});
}

ObjectPtr TypeToObject(const std::string& type) {
    // An empty type gets no special case here, so it fails this test and throws.
    if (type != kExit && type != kKingsThrone) {
        throw NoMapping(type, "Object");
    }
    return std::make_shared<Object>(Object{type, true});
}

}  // namespace TypeMap

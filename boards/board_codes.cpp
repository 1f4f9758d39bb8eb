/*
 * Translates tiles, pieces and objects to one-byte codes and back. A code is the type's position
 * in its table plus one, so table order is part of the format: moving an entry changes what
 * existing codes mean. Null and 0 stand for each other, while a type or code outside the tables
 * throws std::invalid_argument.
 */
#include <array>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "boards/serialize.h"

using namespace Tafl;

namespace {

// Tile codes 1..4; 0 is "no tile".
constexpr std::array<std::string_view, 4> kTileTypes{kGrass, kWood, kIce, kMeadow};
// Piece kinds 1, 2 and object codes 1, 2.
constexpr std::array<std::string_view, 2> kPieceTypes{kSwede, kKing};
constexpr std::array<std::string_view, 2> kObjectTypes{kExit, kKingsThrone};

template <size_t N>
int CodeOf(const std::array<std::string_view, N>& table, const std::string& type) {
    for (size_t i = 0; i < N; ++i) {
        if (table[i] == type)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

std::invalid_argument NoCode(const char* what, const std::string& type) {
    return std::invalid_argument(std::string(what) + " type: " + type +
                                 " does not have a code mapping");
}

std::invalid_argument NoRecord(unsigned code, const char* record) {
    return std::invalid_argument("Code: " + std::to_string(code) + " does not have a Tafl." +
                                 record + " mapping");
}

}  // namespace

namespace Serialize {

uint8_t ToCode(const Tile* tile) {
    if (tile == nullptr)
        return 0;
    const int code = CodeOf(kTileTypes, tile->type);
    if (code == 0)
        throw NoCode("Tile", tile->type);
    return static_cast<uint8_t>(code);
}

uint8_t ToCode(const Piece* piece) {
    if (piece == nullptr)
        return 0;
    // The kind fills the low seven bits and the team goes above it: kind 2 of team 1 gives 1 * 128
    // + 2 = 130, which ToPiece splits back into 2 and 1.
    const int kind = CodeOf(kPieceTypes, piece->type);
    if (kind == 0)
        throw NoCode("Piece", piece->type);
    // Only the team's lowest bit survives, in bit 7.
    return static_cast<uint8_t>((static_cast<uint32_t>(piece->team) * 128u + kind) & 0xFFu);
}

uint8_t ToCode(const Object* obj) {
    if (obj == nullptr)
        return 0;
    const int code = CodeOf(kObjectTypes, obj->type);
    if (code == 0)
        throw NoCode("Object", obj->type);
    return static_cast<uint8_t>(code);
}

TilePtr ToTile(uint8_t code) {
    if (code == 0)
        return nullptr;
    if (code > kTileTypes.size())
        throw NoRecord(code, "Tile");
    // Only the type comes from the code; position, piece and object are left for the caller to
    // fill.
    auto tile = std::make_shared<Tile>();
    tile->type = kTileTypes[code - 1];
    return tile;
}

PiecePtr ToPiece(uint8_t code) {
    // The team bit is masked off first, so 128, a team without a kind, also yields null.
    const unsigned kind = code & 127u;
    if (kind == 0)
        return nullptr;
    if (kind > kPieceTypes.size())
        throw NoRecord(code, "Piece");
    // The byte has no room for the capture flag, so a decoded piece gets true whatever the encoded
    // one held.
    return std::make_shared<Piece>(
        Piece{std::string(kPieceTypes[kind - 1]), static_cast<int32_t>(code >> 7), true});
}

ObjectPtr ToObject(uint8_t code) {
    if (code == 0)
        return nullptr;
    if (code > kObjectTypes.size())
        throw NoRecord(code, "Object");
    return std::make_shared<Object>(Object{std::string(kObjectTypes[code - 1]), true});
}

}  // namespace Serialize

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rules/board.h"

// The board's text and binary forms, files, normalisation and deep copies.
//
// Text form: one compact JSON object, keys in record order, an empty record for every absent
// piece or fixture. Binary form: width, height (a byte each), then three bytes per square
// (tile, piece, object code) row by row. Unknown types and codes raise std::invalid_argument;
// a text or file that cannot become a sound board raises BoardFormatError.
namespace Serialize {

using LogFn = std::function<void(const std::string&)>;

std::string BoardToJson(const Tafl::Board& board);
// Parses, cleans and checks a board text. Refuses text that is not JSON, not valid UTF-8,
// nested absurdly deep, of the wrong shape, or a board that breaks the tiles invariant.
Tafl::BoardPtr JsonToBoard(const std::string& json);
// Absent records that were written as empty ones become none again. Idempotent.
Tafl::Board& Clean(Tafl::Board& board);
const Tafl::BoardPtr& Clean(const Tafl::BoardPtr& board);

// Refuses with BoardFormatError what would not read back: a side outside 1..255, a team other
// than 0 or 1.
std::vector<uint8_t> BoardToBytes(const Tafl::Board& board);
Tafl::BoardPtr BytesToBoard(const std::vector<uint8_t>& bytes);

// Writes through a temporary file renamed over `path`: a failed write leaves the old file.
void SaveBoard(const std::string& path, const Tafl::Board& board, bool binary);
// None (and a log line) when no file exists at `path`; other failures throw.
Tafl::BoardPtr LoadBoard(const std::string& path, bool binary, const LogFn& log = {});

// New records equal in every field, sharing nothing with the original; records shared inside
// the original stay shared inside the copy.
Tafl::BoardPtr DeepClone(const Tafl::BoardPtr& board);
Tafl::TilePtr DeepClone(const Tafl::TilePtr& tile);
Tafl::PiecePtr DeepClone(const Tafl::PiecePtr& piece);
Tafl::ObjectPtr DeepClone(const Tafl::ObjectPtr& obj);

uint8_t ToCode(const Tafl::Tile* tile);
uint8_t ToCode(const Tafl::Piece* piece);
uint8_t ToCode(const Tafl::Object* obj);
inline uint8_t ToCode(const Tafl::TilePtr& tile) {
    return ToCode(tile.get());
}
inline uint8_t ToCode(const Tafl::PiecePtr& piece) {
    return ToCode(piece.get());
}
inline uint8_t ToCode(const Tafl::ObjectPtr& obj) {
    return ToCode(obj.get());
}
Tafl::TilePtr ToTile(uint8_t code);
Tafl::PiecePtr ToPiece(uint8_t code);
Tafl::ObjectPtr ToObject(uint8_t code);

}  // namespace Serialize

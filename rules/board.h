#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/point.h"
#include "rules/types.h"

namespace Tafl {

// The rule variants of a board; all off in a new record.
struct Rules {
    bool enclosure = false;        // the King is taken only when surrounded on four sides
    bool weaponless_king = false;  // carried along; no rule reads it
    bool shield_wall = false;      // edge rows of enemies pinned by the mover are taken
    bool defenders_fort = false;   // a King move into a fort on the edge wins
    bool kings_throne = false;     // the board builder puts a throne on the centre square
    bool corner_exit = false;      // exits on the corners; only they let the King escape

    bool operator==(const Rules&) const = default;
};

// Each rule variant's name, as records, settings and the board tool write it.
struct RuleFlag {
    const char* name;
    bool Rules::*flag;
};
inline constexpr RuleFlag kRuleFlags[] = {
    {"enclosure", &Rules::enclosure},       {"weaponless_king", &Rules::weaponless_king},
    {"shield_wall", &Rules::shield_wall},   {"defenders_fort", &Rules::defenders_fort},
    {"kings_throne", &Rules::kings_throne}, {"corner_exit", &Rules::corner_exit},
};

// Pieces, fixtures, tiles and boards are shared reference records: a move hands the very same
// Piece object from one tile to another, and a Capture keeps it, so a search can undo a move by
// putting the same objects back.
struct Piece {
    std::string type;  // "Swede" or "King"
    int32_t team = 0;
    bool can_capture = false;  // closes a capture as the far partner

    bool IsKing() const { return type == kKing; }
};

// A fixture on a square ("KingsThrone" or "Exit").
struct Object {
    std::string type;
    bool can_capture = false;  // the empty fixture square is hostile to both teams
};

using PiecePtr = std::shared_ptr<Piece>;
using ObjectPtr = std::shared_ptr<Object>;

struct Tile {
    std::string type;  // visual theme; the rules never read it
    int32_t x = 0;
    int32_t y = 0;
    PiecePtr piece;  // null: no piece
    ObjectPtr obj;   // null: no fixture
};

using TilePtr = std::shared_ptr<Tile>;
// Row by row: tiles[x + y * width]; tiles[i]->x == i % width and tiles[i]->y == i / width.
using Tiles = std::vector<TilePtr>;

struct Board {
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    Tiles tiles;
    Rules rules;
};

using BoardPtr = std::shared_ptr<Board>;

// A captured piece (the object that stood on the board) and the square it stood on.
struct Capture {
    PiecePtr piece;
    int32_t x = 0;
    int32_t y = 0;

    Capture() = default;
    Capture(PiecePtr piece_, int32_t x_, int32_t y_) : piece(std::move(piece_)), x(x_), y(y_) {}
};

// An integer 2D vector: a direction or an edge's outward normal.
struct Vector2Int {
    int32_t x = 0;
    int32_t y = 0;
    constexpr bool operator==(const Vector2Int&) const = default;
};

// A float 2D position (world coordinates of a square's scene object).
struct Vector2 {
    float x = 0;
    float y = 0;
};

}  // namespace Tafl

/*
 * Writes a board as JSON by appending strings and reads it back through nlohmann::json. Reading
 * runs in a fixed order: depth check, parse, extraction by key through Reader, Clean, then
 * RequireSoundBoard. The writer spells an empty square's piece and object as records with an empty
 * type, and Clean turns those back into null. Shape and content problems throw BoardFormatError;
 * malformed JSON throws the parser's own exception.
 */
#include <limits>
#include <memory>

#include <nlohmann/json.hpp>

#include "boards/board_format_error.h"
#include "boards/board_validation.h"
#include "boards/serialize.h"

using namespace Tafl;
using nlohmann::json;

namespace {

// A board text nests four deep; anything far deeper is not a board and is refused before the
// parser sees it.
constexpr int kMaxDepth = 64;

// Counts open brackets in one pass, ignoring those inside strings. Whether brackets match is left
// to the parser.
void RequireShallow(const std::string& text) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            // Depth 64 still passes; the 65th open bracket throws.
            if (++depth > kMaxDepth) {
                throw BoardFormatError(
                    {"board text nests deeper than " + std::to_string(kMaxDepth) + " levels"});
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
}

// Lets the library add the quotes and escapes. dump throws when the string is not valid UTF-8, so
// such a name or type stops the save.
std::string Quoted(const std::string& s) {
    return json(s).dump();
}

const char* Bool(bool b) {
    return b ? "true" : "false";
}

// A null piece becomes type "", team 0 and can_capture false, so the key is present on every
// square. AppendObject does the same for objects.
void AppendPiece(std::string& out, const Piece* piece) {
    out += "{\"type\":";
    out += Quoted(piece ? piece->type : "");
    out += ",\"team\":";
    out += std::to_string(piece ? piece->team : 0);
    out += ",\"can_capture\":";
    out += Bool(piece && piece->can_capture);
    out += '}';
}

void AppendObject(std::string& out, const Object* obj) {
    out += "{\"type\":";
    out += Quoted(obj ? obj->type : "");
    out += ",\"can_capture\":";
    out += Bool(obj && obj->can_capture);
    out += '}';
}

void AppendTile(std::string& out, const Tile& tile) {
    out += "{\"type\":";
    out += Quoted(tile.type);
    out += ",\"x\":" + std::to_string(tile.x) + ",\"y\":" + std::to_string(tile.y);
    out += ",\"piece\":";
    AppendPiece(out, tile.piece.get());
    out += ",\"obj\":";
    AppendObject(out, tile.obj.get());
    out += '}';
}

void AppendRules(std::string& out, const Rules& r) {
    out += std::string("{\"enclosure\":") + Bool(r.enclosure) +
           ",\"weaponless_king\":" + Bool(r.weaponless_king) +
           ",\"shield_wall\":" + Bool(r.shield_wall) +
           ",\"defenders_fort\":" + Bool(r.defenders_fort) +
           ",\"kings_throne\":" + Bool(r.kings_throne) + ",\"corner_exit\":" + Bool(r.corner_exit) +
           "}";
}

// Reading is by key: absent keys keep the default, a key of the wrong JSON type is an error.
class Reader {
  public:
    // Holds a reference, so the JSON value must outlive the Reader. `where` prefixes each message,
    // as in: tile 5 piece "team" is not a 32-bit integer.
    Reader(const json& object, std::string where) : object_(object), where_(std::move(where)) {
        if (!object_.is_object())
            Fail("is not an object");
    }
    std::string String(const char* key) const {
        const json* v = Find(key);
        if (v == nullptr)
            return "";
        if (!v->is_string())
            Fail(std::string("\"") + key + "\" is not a string");
        return v->get<std::string>();
    }
    int32_t Int(const char* key) const {
        const json* v = Find(key);
        if (v == nullptr)
            return 0;
        // The parser stores non-negative integers as unsigned, so each kind is compared in its own
        // type. Read as int64_t, 18446744073709551615 would become -1 and pass for a valid value.
        // A number such as 3.0 is a float and is refused.
        const bool fits = v->is_number_integer() &&
                          (v->is_number_unsigned()
                               ? v->get<uint64_t>() <= std::numeric_limits<int32_t>::max()
                               : v->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                     v->get<int64_t>() <= std::numeric_limits<int32_t>::max());
        if (!fits)
            Fail(std::string("\"") + key + "\" is not a 32-bit integer");
        return static_cast<int32_t>(v->get<int64_t>());
    }
    bool Bool(const char* key) const {
        const json* v = Find(key);
        if (v == nullptr)
            return false;
        if (!v->is_boolean())
            Fail(std::string("\"") + key + "\" is not true or false");
        return v->get<bool>();
    }
    // Null means the key is absent. A key holding JSON null is found, and then fails the caller's
    // type check. The pointer refers into the parsed document and lives no longer than it.
    const json* Find(const char* key) const {
        auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }
    const std::string& Where() const { return where_; }
    [[noreturn]] void Fail(const std::string& what) const {
        throw BoardFormatError({where_ + " " + what});
    }

  private:
    const json& object_;
    std::string where_;
};

TilePtr ReadTile(const json& value, size_t index) {
    Reader r(value, "tile " + std::to_string(index));
    auto tile = std::make_shared<Tile>();
    tile->type = r.String("type");
    tile->x = r.Int("x");
    tile->y = r.Int("y");
    // Without the key the tile has no piece; with it the value must be an object, so an explicit
    // null is refused.
    if (const json* p = r.Find("piece")) {
        Reader pr(*p, r.Where() + " piece");
        tile->piece = std::make_shared<Piece>(
            Piece{pr.String("type"), pr.Int("team"), pr.Bool("can_capture")});
    }
    if (const json* o = r.Find("obj")) {
        Reader orr(*o, r.Where() + " obj");
        tile->obj = std::make_shared<Object>(Object{orr.String("type"), orr.Bool("can_capture")});
    }
    return tile;
}

Rules ReadRules(const json& value) {
    Reader r(value, "rules");
    // The values are matched to the members of Rules by position. All six are bools, so a swapped
    // pair would still compile and silently exchange two rules.
    return Rules{r.Bool("enclosure"),      r.Bool("weaponless_king"), r.Bool("shield_wall"),
                 r.Bool("defenders_fort"), r.Bool("kings_throne"),    r.Bool("corner_exit")};
}

}  // namespace

namespace Serialize {

std::string BoardToJson(const Board& board) {
    std::string out;
    out.reserve(64 + board.tiles.size() * 112);
    out += "{\"name\":" + Quoted(board.name);
    out += ",\"width\":" + std::to_string(board.width);
    out += ",\"height\":" + std::to_string(board.height);
    out += ",\"tiles\":[";
    for (size_t i = 0; i < board.tiles.size(); ++i) {
        if (i > 0)
            out += ',';
        // Dereferences the pointer, so every tile of the board must be present.
        AppendTile(out, *board.tiles[i]);
    }
    out += "],\"rules\":";
    AppendRules(out, board.rules);
    out += '}';
    return out;
}

BoardPtr JsonToBoard(const std::string& text) {
    // Has to come before json::parse, which would otherwise build the deeply nested value first.
    RequireShallow(text);
    const json root = json::parse(text);  // throws on bad JSON and ill-formed UTF-8
    Reader r(root, "board");
    auto board = std::make_shared<Board>();
    board->name = r.String("name");
    board->width = r.Int("width");
    board->height = r.Int("height");
    if (const json* tiles = r.Find("tiles")) {
        if (!tiles->is_array())
            r.Fail("\"tiles\" is not an array");
        board->tiles.reserve(tiles->size());
        for (size_t i = 0; i < tiles->size(); ++i) {
            board->tiles.push_back(ReadTile((*tiles)[i], i));
        }
    }
    if (const json* rules = r.Find("rules")) {
        board->rules = ReadRules(*rules);
    }
    // Placeholder records become null here, so callers can take a non-null piece or object to be a
    // real one.
    Clean(*board);
    // Until here only JSON types were checked; this compares the size with the tile count and each
    // tile's x, y with its place in the array.
    RequireSoundBoard(*board);
    return board;
}

// Edits the board in place and returns the same one. Missing tiles are passed over and left for
// BoardProblems to report.
Board& Clean(Board& board) {
    for (const TilePtr& tile : board.tiles) {
        if (tile == nullptr)
            continue;
        if (tile->piece != nullptr && tile->piece->type.empty())
            tile->piece = nullptr;
        if (tile->obj != nullptr && tile->obj->type.empty())
            tile->obj = nullptr;
    }
    return board;
}

const BoardPtr& Clean(const BoardPtr& board) {
    if (board != nullptr)
        Clean(*board);
    return board;
}

}  // namespace Serialize

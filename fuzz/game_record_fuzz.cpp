// The game record reader: any text is a record or a RecordError; a record written back reads to
// the same tags and moves; its moves replay on a small board or are refused on a line, and a
// replay written with the captures it found replays to the same board.
#include "boards/game_record.h"
#include "boards/serialize.h"
#include "fuzz/fuzz_support.h"

namespace {

// A 7 x 7 board with the King in the middle, his four guards and eight attackers, built here:
// the target reads no file.
Tafl::BoardPtr SmallBoard(const GameRecord::Record& record) {
    auto board = std::make_shared<Tafl::Board>();
    board->name = "Small";
    board->width = board->height = 7;
    for (int i = 0; i < 49; ++i) {
        auto tile = std::make_shared<Tafl::Tile>();
        tile->type = "Meadow";
        tile->x = i % 7;
        tile->y = i / 7;
        board->tiles.push_back(std::move(tile));
    }
    const auto put = [&](int x, int y, const char* type, int team) {
        auto piece = std::make_shared<Tafl::Piece>();
        piece->type = type;
        piece->team = team;
        piece->can_capture = true;
        board->tiles[size_t(x + y * 7)]->piece = std::move(piece);
    };
    for (auto [x, y] : {std::pair{3, 0}, {3, 1}, {3, 5}, {3, 6}, {0, 3}, {1, 3}, {5, 3}, {6, 3}})
        put(x, y, "Swede", 0);
    for (auto [x, y] : {std::pair{3, 2}, {3, 4}, {2, 3}, {4, 3}})
        put(x, y, "Swede", 1);
    put(3, 3, "King", 1);
    board->rules.kings_throne = board->rules.corner_exit = true;
    for (const GameRecord::Tag& t : record.tags) {
        if (t.name == "Rules")
            board->rules = GameRecord::ParseRules(t);
    }
    return board;
}

void RequireSame(const GameRecord::Record& a, const GameRecord::Record& b) {
    Fuzz::Require(a.tags.size() == b.tags.size(), "tags lost when written back");
    for (size_t i = 0; i < a.tags.size(); ++i)
        Fuzz::Require(a.tags[i].name == b.tags[i].name && a.tags[i].value == b.tags[i].value,
                      "tag " + a.tags[i].name + " changes when written back");
    Fuzz::Require(a.moves.size() == b.moves.size(), "moves lost when written back");
    for (size_t i = 0; i < a.moves.size(); ++i)
        Fuzz::Require(a.moves[i].move == b.moves[i].move &&
                          a.moves[i].captures.size() == b.moves[i].captures.size(),
                      "move " + std::to_string(i + 1) + " changes when written back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GameRecord::Record record;
    try {
        record = GameRecord::Parse(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const GameRecord::RecordError&) {
        return 0;
    }
    RequireSame(record, GameRecord::Parse(GameRecord::Write(record)));
    if (record.moves.size() > 200)
        return 0;  // long games add nothing but time
    const Tafl::BoardPtr start = SmallBoard(record);
    GameRecord::Replay replay;
    try {
        replay = GameRecord::Play(record, start);
    } catch (const GameRecord::RecordError& e) {
        Fuzz::Require(e.Line() >= 1, "a refusal names no line");
        return 0;
    }
    GameRecord::Record found = record;
    for (size_t i = 0; i < found.moves.size(); ++i)
        found.moves[i].captures = replay.captures[i];
    const GameRecord::Record again = GameRecord::Parse(GameRecord::Write(found));
    Fuzz::Require(Serialize::BoardToJson(*GameRecord::Play(again, start).board) ==
                      Serialize::BoardToJson(*replay.board),
                  "the record written with its captures replays to another board");
    return 0;
}

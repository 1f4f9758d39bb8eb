/*
 * Pins the JSON text form of a board by writing, reading, cleaning and refusing it through
 * Serialize. kWorkedText is the exact text of the board WorkedExample builds by hand, so the
 * writing test and the Clean test share one reference. The reading tests go through JsonToBoard
 * and look at the tiles by index, where index = x + y * width. Bad input fails in two ways: text
 * that is not JSON throws the JSON library's exception, and well-formed JSON that is no playable
 * board throws BoardFormatError.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "boards/board_format_error.h"
#include "boards/serialize.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;

namespace {

// The worked example: a King on an Exit at (0, 0), an empty square at (1, 0), both "Grass".
BoardPtr WorkedExample() {
    auto board = std::make_shared<Board>();
    board->width = 2;
    board->height = 1;
    for (int x = 0; x < 2; ++x) {
        auto tile = std::make_shared<Tile>();
        tile->type = "Grass";
        // Only x is set. The y of both tiles stays at its default, which the expected text shows
        // as 0.
        tile->x = x;
        board->tiles.push_back(tile);
    }
    board->tiles[0]->piece = std::make_shared<Piece>(Piece{"King", 1, true});
    board->tiles[0]->obj = std::make_shared<Object>(Object{"Exit", true});
    return board;
}

// A square without a piece or fixture is still written with both records, carrying an empty type,
// team 0 and can_capture false. Key order and the absence of spaces are part of the form, so a
// change to either breaks this constant.
const std::string kWorkedText =
    R"({"name":"","width":2,"height":1,"tiles":[)"
    R"({"type":"Grass","x":0,"y":0,"piece":{"type":"King","team":1,"can_capture":true},"obj":{"type":"Exit","can_capture":true}},)"
    R"({"type":"Grass","x":1,"y":0,"piece":{"type":"","team":0,"can_capture":false},"obj":{"type":"","can_capture":false}}],)"
    R"("rules":{"enclosure":false,"weaponless_king":false,"shield_wall":false,"defenders_fort":false,"kings_throne":false,"corner_exit":false}})";

}  // namespace

TEST(BoardsJson, WritesTheExactCompactText) {
    EXPECT_EQ(Serialize::BoardToJson(*WorkedExample()), kWorkedText);
}

TEST(BoardsJson, RoundTripIsByteForByte) {
    Rules rules;
    rules.enclosure = rules.shield_wall = rules.corner_exit = true;
    auto board = DiagramBoard({"x.t.x", ".TKT.", "x.h.x"}, rules);
    // The quotes must be escaped on writing and unescaped on reading, while C3 A9 is one two-byte
    // UTF-8 character that has to come through as the same bytes.
    board->name = "Test \"quoted\" \xC3\xA9";
    const std::string text = Serialize::BoardToJson(*board);
    const BoardPtr back = Serialize::JsonToBoard(text);
    // Comparing text against text covers every written field at once. The lines after it look into
    // the board itself, because a reader and writer with matching mistakes could still agree on
    // the text.
    EXPECT_EQ(Serialize::BoardToJson(*back), text);
    EXPECT_EQ(back->name, board->name);
    EXPECT_EQ(back->rules, rules);
    EXPECT_EQ(back->tiles[1]->piece, nullptr) << "empty records come back as none";
    EXPECT_EQ(back->tiles[2]->obj->type, "KingsThrone");
    // The board is 5 wide, so index 7 is x = 2, y = 1: 2 + 1 * 5.
    EXPECT_EQ(back->tiles[7]->piece->type, "King");
}

TEST(BoardsJson, ReadsByKeyWithDefaults) {
    // Keys come in another order than the writer's, unknown keys are mixed in, and name, most
    // rules, one obj and one can_capture are left out. The first piece has a team and can_capture
    // but an empty type, and the type alone decides that it is absent.
    const std::string text =
        R"({"rules":{"shield_wall":true,"extra":1},"height":1,"width":2,"unknown":[1,2],"tiles":[)"
        R"({"x":0,"y":0,"type":"Wood","piece":{"type":"","team":1,"can_capture":true}},)"
        R"({"piece":{"type":"Swede","team":1},"type":"Ice","x":1,"y":0,"obj":{"type":""}}]})";
    const BoardPtr b = Serialize::JsonToBoard(text);
    EXPECT_EQ(b->name, "");
    EXPECT_TRUE(b->rules.shield_wall);
    EXPECT_FALSE(b->rules.enclosure);
    EXPECT_EQ(b->tiles[0]->piece, nullptr) << "an empty type counts as absent";
    EXPECT_EQ(b->tiles[0]->obj, nullptr) << "a missing obj is none";
    // Fatal on failure, since the next lines dereference the piece.
    ASSERT_NE(b->tiles[1]->piece, nullptr);
    EXPECT_EQ(b->tiles[1]->piece->team, 1);
    EXPECT_FALSE(b->tiles[1]->piece->can_capture);
    EXPECT_EQ(b->tiles[1]->obj, nullptr);
}

TEST(BoardsJson, CleanIsIdempotent) {
    // Copying the Board copies its tile pointers, so the tiles live on after the temporary
    // returned by JsonToBoard is gone.
    Board board = *Serialize::JsonToBoard(kWorkedText);
    // Tile 1 was loaded without piece or fixture. Giving it default records sets up the case Clean
    // has to cope with, and the text must still equal kWorkedText afterwards.
    board.tiles[1]->piece = std::make_shared<Piece>();
    board.tiles[1]->obj = std::make_shared<Object>();
    Serialize::Clean(board);
    const std::string once = Serialize::BoardToJson(board);
    Serialize::Clean(board);
    EXPECT_EQ(Serialize::BoardToJson(board), once);
    EXPECT_EQ(once, kWorkedText);
}

TEST(BoardsJson, RefusesBoardsThatCannotBePlayed) {
    const std::string tile00 = R"({"type":"Grass","x":0,"y":0})";
    const std::string tile10 = R"({"type":"Grass","x":1,"y":0})";
    struct Case {
        std::string text;
        std::string message_part;
    };
    // Each text breaks one rule. Two tiles are needed for 2 x 1, and in the swapped pair tile 0
    // claims (1, 0). An empty object has no width, so it fails the same size check as 0 and -3.
    // 99999999999 is a whole number but exceeds the 32-bit maximum of 2147483647. The last text is
    // valid JSON with 100 nested arrays, over the limit of 64.
    const Case cases[] = {
        {R"({"width":2,"height":1,"tiles":[)" + tile00 + "]}", "needs 2 tiles, found 1"},
        {R"({"width":2,"height":1,"tiles":[)" + tile10 + "," + tile00 + "]}",
         "tile 0 says (1, 0) but its index puts it at (0, 0)"},
        {R"({"width":0,"height":1,"tiles":[]})", "at least 1"},
        {R"({"width":-3,"height":1,"tiles":[]})", "at least 1"},
        {R"({})", "at least 1"},
        {R"({"width":"2","height":1})", "\"width\" is not a 32-bit integer"},
        {R"({"width":99999999999,"height":1})", "\"width\" is not a 32-bit integer"},
        {R"({"width":1,"height":1,"tiles":{}})", "\"tiles\" is not an array"},
        {R"({"width":1,"height":1,"tiles":[7]})", "tile 0 is not an object"},
        {R"({"width":1,"height":1,"tiles":[{"x":0,"y":0,"piece":"King"}]})",
         "tile 0 piece is not an object"},
        {R"({"width":1,"height":1,"tiles":[{"x":0,"y":0,"piece":{"team":1.5}}]})",
         "\"team\" is not a 32-bit integer"},
        {R"([1,2,3])", "board is not an object"},
        {std::string(100, '[') + std::string(100, ']'), "nests deeper than 64"},
    };
    for (const Case& c : cases) {
        try {
            Serialize::JsonToBoard(c.text);
            // Reached when nothing was thrown. The text is cut to 80 characters to keep the long
            // nested case readable.
            ADD_FAILURE() << "accepted: " << c.text.substr(0, 80);
        } catch (const BoardFormatError& e) {
            // Matching a part of the message leaves the wording around it free. An exception of
            // another type is not caught here and fails the test.
            EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
        }
    }
}

TEST(BoardsJson, RefusesTextThatIsNotJsonOrNotUtf8) {
    // The four texts are cut off in the middle, not JSON at all, invalid UTF-8 (FF and FE occur in
    // no UTF-8 text) and empty. The third is also incomplete as a board, yet the encoding error
    // must come first.
    for (const std::string& text :
         {std::string("{\"width\":"), std::string("not json"),
          std::string("{\"name\":\"\xFF\xFE\",\"width\":1}"), std::string("")}) {
        EXPECT_THROW(Serialize::JsonToBoard(text), nlohmann::json::exception) << text;
    }
}

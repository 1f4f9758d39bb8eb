/*
 * Clones a small board and checks that copy and original share no tile, piece or fixture. Two
 * squares given the same fixture must still share one in the copy. Equal text proves the contents,
 * pointer comparison proves the separation.
 */
#include <gtest/gtest.h>

#include "boards/serialize.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;

TEST(BoardsDeepClone, CopiesShareNothingButKeepInnerSharing) {
    Rules rules;
    rules.corner_exit = true;
    auto board = DiagramBoard({"x.t", ".K.", "T.x"}, rules);
    board->name = "Original";
    // One fixture record on two squares.
    board->tiles[6]->obj = board->tiles[2]->obj;

    const BoardPtr copy = Serialize::DeepClone(board);
    EXPECT_EQ(Serialize::BoardToJson(*copy), Serialize::BoardToJson(*board));
    EXPECT_NE(copy, board);
    for (size_t i = 0; i < board->tiles.size(); ++i) {
        EXPECT_NE(copy->tiles[i], board->tiles[i]);
        if (board->tiles[i]->piece) {
            EXPECT_NE(copy->tiles[i]->piece, board->tiles[i]->piece);
        }
        if (board->tiles[i]->obj) {
            EXPECT_NE(copy->tiles[i]->obj, board->tiles[i]->obj);
        }
    }
    EXPECT_EQ(copy->tiles[6]->obj, copy->tiles[2]->obj) << "inner sharing kept";

    // The copy is changed at each level, from a piece pointer and a tile to a shared fixture and
    // the rules, and the original's text must not move.
    const std::string before = Serialize::BoardToJson(*board);
    copy->tiles[4]->piece = nullptr;
    copy->tiles[1]->type = "Ice";
    copy->tiles[2]->obj->type = "KingsThrone";
    copy->rules.enclosure = true;
    EXPECT_EQ(Serialize::BoardToJson(*board), before);
}

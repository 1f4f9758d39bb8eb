/*
 * Pins down the basic board model: the tile layout, the bounds of the accessors, the direction
 * table and the small Point and Move records. The tests call BoardRules on small boards where each
 * index can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "rules/board_rules.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;

TEST(RulesBoardModel, DefaultBoardLaysTilesRowByRow) {
    BoardRules bm;
    bm.DefaultBoard(3, 2, "Grass");
    ASSERT_EQ(bm.GetTiles().size(), 6u);
    // Tiles run along x first, then y, so the index is y * width + x: (2, 1) on a board three wide
    // gives 1 * 3 + 2 = 5.
    const int expected[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    for (int i = 0; i < 6; ++i) {
        const Tile& t = *bm.GetTiles()[size_t(i)];
        EXPECT_EQ(t.x, expected[i][0]);
        EXPECT_EQ(t.y, expected[i][1]);
        EXPECT_EQ(t.type, "Grass");
        EXPECT_EQ(t.piece, nullptr);
        EXPECT_EQ(t.obj, nullptr);
    }
    EXPECT_TRUE(bm.board->name.empty());
    EXPECT_EQ(bm.board->rules, Rules{});
    EXPECT_EQ(bm.Index(2, 1), 5);
    EXPECT_EQ(bm.Index(0, 1), 3);
}

TEST(RulesBoardModel, AccessorsAnswerNoneOutsideTheBoard) {
    BoardRules bm;
    bm.board = DiagramBoard({"K..", "hT.", "xtt"});
    const int w = bm.Width();
    const int h = bm.Height();
    EXPECT_EQ(bm.GetPieceAt(-1, 0), nullptr);
    EXPECT_EQ(bm.GetPieceAt(w, 0), nullptr);
    EXPECT_EQ(bm.GetObjectAt(0, h), nullptr);
    EXPECT_NE(bm.GetObjectAt(0, 0), nullptr);
    EXPECT_TRUE(bm.TileOccupied(1, 1));
    EXPECT_TRUE(bm.HasObject(0, 1));

    auto throne = std::make_shared<Object>(Object{"KingsThrone", true});
    // Without a bounds check both calls would hit a real tile: (-1, 2) works out to index 5, which
    // is (2, 1), and (3, 0) to index 3, which is (0, 1). The loop therefore looks at all tiles.
    bm.SetObjectAt(-1, 2, throne);
    bm.SetObjectAt(3, 0, throne);
    for (const TilePtr& t : bm.GetTiles())
        EXPECT_NE(t->obj, throne);
    bm.SetObjectAt(2, 2, throne);
    EXPECT_EQ(bm.GetObjectAt(2, 2), throne);
    // Storing null is how a fixture is taken off a square.
    bm.SetObjectAt(2, 2, nullptr);
    EXPECT_FALSE(bm.HasObject(2, 2));

    bm.RemovePieceAt(1, 1);
    EXPECT_FALSE(bm.TileOccupied(1, 1));
    EXPECT_EQ(bm.Index(w - 1, h - 1), w * h - 1);
}

TEST(RulesBoardModel, DimensionsAreACopy) {
    BoardRules bm;
    bm.DefaultBoard(4, 5, "Ice");
    auto dims = bm.GetDimensions();
    // Writing to the returned array must not resize the board.
    dims[0] = 99;
    EXPECT_EQ(bm.GetDimensions()[0], 4);
    EXPECT_EQ(bm.GetDimensions()[1], 5);
    Rules r;
    r.shield_wall = true;
    bm.SetRules(r);
    EXPECT_TRUE(bm.board->rules.shield_wall);
}

TEST(RulesBoardModel, DirectionTableIsLeftUpRightDown) {
    BoardRules bm;
    // The eight numbers are four (dx, dy) pairs, and up means growing y.
    EXPECT_EQ(bm.orth_directions, (std::array<int, 8>{-1, 0, 0, 1, 1, 0, 0, -1}));
}

TEST(RulesRecords, PointAndMoveTexts) {
    EXPECT_EQ(Point(3, 4).ToString(), "(3, 4)");
    const Move m(1, 2, 1, 5);
    EXPECT_EQ(m.ToString(), "{ from (1, 2), to (1, 5) }");
    EXPECT_EQ(Move(-1, 0, 0, -7).ToString(), "{ from (-1, 0), to (0, -7) }");
}

TEST(RulesRecords, MoveEqualityInverseAndHash) {
    const Move m(1, 2, 1, 5);
    EXPECT_EQ(m.Inverse(), Move(1, 5, 1, 2));
    EXPECT_EQ(m.Inverse().Inverse(), m);
    EXPECT_TRUE(Point(1, 2).Equals(Point(1, 2)));
    EXPECT_FALSE(Point(1, 2).Equals(Point(2, 1)));

    const Move other_to(1, 2, 4, 2);
    // The hash uses only the starting point, so moves from the same square collide and equality
    // has to separate them. For (1, 2) it is 4 ^ 2 = 6.
    EXPECT_EQ(m.GetHashCode(), other_to.GetHashCode());
    EXPECT_NE(m, other_to);
    EXPECT_FALSE(m.Equals(other_to));
    EXPECT_EQ(m.GetHashCode(), (1 << 2) ^ 2);
    EXPECT_EQ(Move().from, Point(0, 0));
    EXPECT_EQ(Move(), Move(0, 0, 0, 0));

    // The repeated move is dropped, while the colliding one is kept.
    std::unordered_set<Move> set{m, other_to, m};
    EXPECT_EQ(set.size(), 2u);
}

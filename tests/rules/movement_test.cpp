/*
 * Checks how pieces move on boards drawn as text, one character a tile, with the last row at y =
 * 0. Some tests judge a single proposed move, first the slide and then whether a fixture admits
 * the piece; others compare the full list generated for a team. Neighbours and generated moves are
 * expected in the order left, up, right, down, so a change of that order fails here even when the
 * set of tiles stays the same.
 */
#include <gtest/gtest.h>

#include "rules/board_rules.h"
#include "rules/move_generation.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;

namespace {

BoardRules With(const std::vector<std::string>& rows) {
    BoardRules bm;
    bm.board = DiagramBoard(rows);
    return bm;
}

// Takes floats so that fractional coordinates reach ValidateMove as they are; integer parameters
// would cut them off before the code under test could.
bool Valid(const BoardRules& bm, float fx, float fy, float tx, float ty) {
    return bm.ValidateMove({fx, fy}, {tx, ty});
}

}  // namespace

TEST(RulesMovement, ValidateMoveCases) {
    // y = 6 is the top row.
    const BoardRules bm = With({
        "..t....",
        ".......",
        "..h....",
        "..t..T.",
        ".......",
        ".......",
        ".......",
    });
    struct Case {
        float fx, fy, tx, ty;
        bool valid;
        const char* why;
    };
    // The moving piece is on (2, 3), the throne on (2, 4), the blockers on (2, 6) and (5, 3). In
    // the last two rows a sideways step of 0.9 counts as none, and (2.7, 3.2) to (2.7, 5.9) is
    // judged like (2, 3) to (2, 5).
    const Case cases[] = {
        {2, 3, 2, 3, false, "length zero"},
        {2, 3, 4, 5, false, "diagonal"},
        {0, 0, 0, 3, false, "empty origin"},
        {2, 3, 2, 5, true, "passes over the empty throne to (2, 5)"},
        {2, 3, 2, 4, true, "stops on the throne: the fixture test comes later"},
        {2, 3, 2, 6, false, "(2, 6) holds a piece"},
        {2, 3, 4, 3, true, "right, clear"},
        {2, 3, 5, 3, false, "right onto a piece"},
        {2, 3, 6, 3, false, "right past a piece"},
        {2, 3, 0, 3, true, "left to the edge"},
        {2, 3, 2, 0, true, "down to the edge"},
        {2.0f, 3.0f, 2.9f, 5.0f, true, "dx truncates to zero"},
        {2.7f, 3.2f, 2.7f, 5.9f, true, "origin truncates to (2, 3)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Valid(bm, c.fx, c.fy, c.tx, c.ty), c.valid) << c.why;
    }
}

TEST(RulesMovement, CanEnterAndCanMoveRespectKingOnlyFixtures) {
    BoardRules bm = With({
        "ttt",
        "tTh",
        "ttt",
    });
    // CanMove judges the piece handed in, not the one standing on the tile, so one board can
    // answer for both types.
    const Piece swede{"Swede", 1, true};
    const Piece king{"King", 1, true};
    // The defender on (1, 1) has only the throne free beside it.
    EXPECT_FALSE(bm.CanMove(1, 1, swede));
    EXPECT_TRUE(bm.CanMove(1, 1, king));
    EXPECT_FALSE(bm.CanEnter(bm.GetTileAt(2, 1), swede));
    EXPECT_TRUE(bm.CanEnter(bm.GetTileAt(2, 1), king));
    EXPECT_FALSE(bm.CanEnter(bm.GetTileAt(0, 0), king)) << "occupied";

    // The tile and the piece stay the same while the fixture is swapped, so a different answer can
    // come from the fixture alone.
    bm.GetTileAt(2, 1).obj = std::make_shared<Object>(Object{"Well", true});
    EXPECT_TRUE(bm.CanEnter(bm.GetTileAt(2, 1), swede)) << "fixtures outside the list admit all";
    bm.GetTileAt(2, 1).obj = std::make_shared<Object>(Object{"Exit", true});
    EXPECT_FALSE(bm.CanEnter(bm.GetTileAt(2, 1), swede));
}

TEST(RulesMovement, AdjacentTilesCountAndOrder) {
    BoardRules bm;
    bm.DefaultBoard(5, 4, "Grass");
    EXPECT_EQ(bm.AdjacentTiles(0, 0).size(), 2u);
    EXPECT_EQ(bm.AdjacentTiles(2, 0).size(), 3u);
    const auto inner = bm.AdjacentTiles(2, 2);
    // Fatal on a wrong count, because the loop below indexes four entries.
    ASSERT_EQ(inner.size(), 4u);
    const int order[4][2] = {{1, 2}, {2, 3}, {3, 2}, {2, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(inner[size_t(i)]->x, order[i][0]);
        EXPECT_EQ(inner[size_t(i)]->y, order[i][1]);
    }
    // The other form takes the tiles from the given array.
    Tiles copy;
    // Fresh Tile objects let the pointer comparison tell the given array from the board's own
    // tiles; copied pointers would match either way.
    for (const TilePtr& t : bm.GetTiles())
        copy.push_back(std::make_shared<Tile>(*t));
    EXPECT_EQ(bm.AdjacentTiles(2, 2, copy)[0], copy[size_t(bm.Index(1, 2))]);
}

TEST(RulesMovement, EdgesAndPerpendiculars) {
    BoardRules bm;
    bm.DefaultBoard(7, 5, "Grass");
    struct Case {
        int x, y;
        Vector2Int edge;
        bool at_edge;
    };
    // Two edges meet in a corner and the horizontal one is reported: (0, 4) on this 7 x 5 board
    // gives (-1, 0), not (0, 1).
    const Case cases[] = {
        {0, 0, {-1, 0}, true}, {0, 4, {-1, 0}, true}, {6, 0, {1, 0}, true},  {6, 4, {1, 0}, true},
        {3, 0, {0, -1}, true}, {3, 4, {0, 1}, true},  {3, 2, {0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bm.AdjacentEdge(c.x, c.y), c.edge) << c.x << "," << c.y;
        EXPECT_EQ(bm.AtEdge(c.x, c.y), c.at_edge) << c.x << "," << c.y;
    }
    // With y growing upwards, a clockwise turn takes down to left and left to up.
    EXPECT_EQ(BoardRules::PerpendicularCW(0, -1), (Vector2Int{-1, 0}));
    EXPECT_EQ(BoardRules::PerpendicularCCW(0, -1), (Vector2Int{1, 0}));
    EXPECT_EQ(BoardRules::PerpendicularCW(-1, 0), (Vector2Int{0, 1}));
}

TEST(RulesMovement, GeneratedMovesComeInRowDirectionOrder) {
    const BoardRules bm = With({
        "x...",
        ".K..",
        "t..h",
    });
    std::vector<Move> moves;
    GenerateMoves(bm, bm.GetTiles(), 0, moves);
    // The attacker on (0, 0): up to (0, 1), stops before... (0, 2) is an exit: passes, cannot end.
    // Right: (1, 0), (2, 0), then the throne at (3, 0) only for the King.
    const std::vector<Move> attacker{{0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, 2, 0}};
    EXPECT_EQ(moves, attacker);

    moves.clear();
    GenerateMoves(bm, bm.GetTiles(), 1, moves);
    const std::vector<Move> king{
        {1, 1, 0, 1}, {1, 1, 1, 2}, {1, 1, 2, 1}, {1, 1, 3, 1}, {1, 1, 1, 0}};
    EXPECT_EQ(moves, king);
}

/*
 * Checks two ways a game can be decided by position: a King walled in with his own men at the
 * edge, and a side that has no move left. The fort cases go through a small helper that draws a
 * board and asks about one square; the surround cases ask TeamSurround about a whole team.
 */
#include <gtest/gtest.h>

#include "rules/board_rules.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;

namespace {

// The square passed in has to hold the King and lie on an edge, or the answer is false.
bool Fort(const std::vector<std::string>& rows, int x, int y) {
    BoardRules bm;
    bm.board = DiagramBoard(rows);
    return bm.CheckDefendersFort(x, y, bm.GetTiles());
}

}  // namespace

TEST(RulesFort, Cases) {
    struct Case {
        const char* why;
        std::vector<std::string> rows;
        int x, y;
        bool fort;
    };
    // The King needs at least one empty square inside the wall. In the first case that is (3, 1),
    // closed in by defenders at (2, 1), (4, 1) and (3, 2). The area may follow the King's own edge
    // but not touch another one, and in the corner case (0, 0) already counts as the left edge.
    const std::vector<Case> cases = {
        {"walled pocket with one empty square",
         {".......", ".......", ".......", ".......", "...T...", "..T.T..", "..TKT.."},
         3,
         0,
         true},
        {"an attacker on the wall",
         {".......", ".......", ".......", ".......", "...t...", "..T.T..", "..TKT.."},
         3,
         0,
         false},
        {"walled in directly, no empty square",
         {".......", ".......", ".......", ".......", ".......", "...T...", "..TKT.."},
         3,
         0,
         false},
        {"not the King on the square",
         {".......", ".......", ".......", ".......", "...T...", "..T.T..", "..TTT.."},
         3,
         0,
         false},
        {"King on an inner square",
         {".......", ".......", "..TTT..", "..TKT..", "..T.T..", "...T...", "......."},
         3,
         3,
         false},
        {"area open to the rest of the board",
         {".......", ".......", ".......", ".......", ".......", "..T.T..", "..TKT.."},
         3,
         0,
         false},
        {"area reaches the left edge",
         {".......", ".......", ".......", "T......", ".T.....", "..T....", ".K.T..."},
         1,
         0,
         false},
        {"a corner belongs to the left edge, not the bottom",
         {".......", ".......", ".......", ".......", ".......", "TT.....", ".KT...."},
         1,
         0,
         false},
        {"pocket along the King's own edge is fine",
         {".......", ".......", ".......", ".......", ".......", "..TTT..", ".TK..T."},
         2,
         0,
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fort(c.rows, c.x, c.y), c.fort) << c.why;
    }
}

TEST(RulesFort, EmptyFixtureSquaresCountAsEmpty) {
    // The throne at (3, 1) holds no piece, so it serves as the empty square the fort needs.
    EXPECT_TRUE(
        Fort({".......", ".......", ".......", ".......", "...T...", "..ThT..", "..TKT.."}, 3, 0));
}

TEST(RulesTeamSurround, TrappedSides) {
    BoardRules bm;
    // The defender in the corner is boxed in by attackers...
    bm.board = DiagramBoard({
        "Tt.",
        "th.",
        "...",
    });
    EXPECT_TRUE(bm.TeamSurround(1));
    // The attacker at (1, 2) can still step right to (2, 2).
    EXPECT_FALSE(bm.TeamSurround(0));
    // ...a Swede whose only free neighbour is the throne cannot move; the King could.
    bm.board = DiagramBoard({
        "Th",
        "tt",
    });
    // The throne is also the last square of the row, so there is nothing behind it for the Swede
    // to reach.
    EXPECT_TRUE(bm.TeamSurround(1));
    bm.board = DiagramBoard({
        "Kh",
        "tt",
    });
    EXPECT_FALSE(bm.TeamSurround(1));
    // A side with no pieces is trapped.
    bm.board = DiagramBoard({"t.."});
    EXPECT_TRUE(bm.TeamSurround(1));
}

/*
 * Checks who has won a given position, how repeated moves are counted and how each side's move
 * history is kept. The victory check works from the board alone and answers -1 for an open game, 0
 * for the attackers and 1 for the defenders. Repetition and the last move come from the history
 * lists instead, so those tests need no board.
 */
#include <gtest/gtest.h>

#include "rules/board_rules.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;

namespace {

int Victory(const std::vector<std::string>& rows, bool corner_exit = false) {
    BoardRules bm;
    Rules r;
    r.corner_exit = corner_exit;
    bm.board = DiagramBoard(rows, r);
    return bm.CheckVictory();
}

}  // namespace

TEST(RulesVictory, Cases) {
    EXPECT_EQ(Victory({"t...", ".K..", "...t"}), -1);
    EXPECT_EQ(Victory({"t..K", "....", "...t"}), 1) << "King on an edge, no corner exits";
    EXPECT_EQ(Victory({"t..K", "....", "...t"}, true), -1)
        << "with corner exits the edge is no way out";
    EXPECT_EQ(Victory({"t..k", "..T.", "...t"}), 0)
        << "an attackers' King on the edge wins for team 0";
    EXPECT_EQ(Victory({"....", ".K..", "..T."}), 1) << "no attackers left";
    EXPECT_EQ(Victory({"....", ".t..", "...."}), 0) << "no defenders left";
    // Both counts are zero here, so the answer shows that missing attackers are looked for before
    // missing defenders.
    EXPECT_EQ(Victory({"...", "...", "..."}), 1) << "an empty board answers 1";
    EXPECT_EQ(Victory({"....", ".t..", "K..."}), 1) << "King on the edge comes before the counts";
}

TEST(RulesRepetition, CountsEverySecondMoveBack) {
    const Move a(0, 0, 0, 3);
    const Move b(4, 4, 4, 1);
    const Move c(2, 2, 2, 5);
    struct Case {
        std::vector<Move> history;
        int expected;
    };
    // The latest move is compared with the one two back, then four back, stopping at the first
    // difference. In a, b, a, b, a all three match, giving 3; in a, b, c, b, a the entry two back
    // is c, so the first a is not reached and the count is 1.
    const Case cases[] = {
        {{a}, 1},
        {{a, b, a}, 2},
        {{a, b, a, b, a}, 3},
        {{a, b, c, b, a}, 1},
        {{a, a.Inverse(), a}, 2},
        {{a, a.Inverse(), a, a.Inverse()}, 2},
        {{a, a.Inverse(), a, a.Inverse(), a}, 3},
    };
    for (const Case& c_ : cases) {
        BoardRules bm;
        for (const Move& m : c_.history)
            bm.AddToHistory(m, 1);
        EXPECT_EQ(bm.GetRepetition(1), c_.expected) << c_.history.size() << " moves";
        EXPECT_TRUE(bm.history_t0.empty());
    }
}

TEST(RulesHistory, LastMoveAndClear) {
    BoardRules bm;
    // An empty history answers with the zero move, not with an error.
    EXPECT_EQ(bm.GetLastMove(0), Move(0, 0, 0, 0));
    bm.AddToHistory(Move(1, 1, 1, 4), 0);
    bm.AddToHistory(Move(2, 2, 5, 2), 7);  // every team but 0 is the defenders' list
    EXPECT_EQ(bm.GetLastMove(0), Move(1, 1, 1, 4));
    EXPECT_EQ(bm.GetLastMove(1), Move(2, 2, 5, 2));
    EXPECT_EQ(bm.history_t1.size(), 1u);
    bm.ClearHistory();
    EXPECT_TRUE(bm.history_t0.empty());
    EXPECT_TRUE(bm.history_t1.empty());
    EXPECT_EQ(bm.GetLastMove(0), Move());
    EXPECT_EQ(bm.GetLastMove(1), Move());
}

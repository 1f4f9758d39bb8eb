/*
 * Checks EvalBoard and isWin on small drawn boards against sums worked out by hand. In these
 * positions an attacker adds 10, a defender takes off 10, and the King takes off 150, or 500 once
 * he counts as escaped, so higher is better for the attackers. No search runs; the AI is only
 * asked to rate the board its fixture drew.
 */
#include <gtest/gtest.h>

#include "ai/ai.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;

namespace {

// 8 attackers, 4 defenders and the King; `king_row` chooses where the King stands.
std::vector<std::string> KingRows(const std::string& king_row, int king_y) {
    std::vector<std::string> rows = {
        "..ttt..", "...t...", "..T.T..", ".......", "..T.T..", "...t...", "..ttt..",
    };
    // Rows are written from the top while y counts from the bottom: y 3 replaces rows[3], y 6
    // replaces rows[0]. A row put at y 6 must bring its own three attackers to keep the count at
    // 8.
    rows[size_t(6 - king_y)] = king_row;
    return rows;
}

struct Fixture {
    // Declared before the AI that is built on it, so it is also destroyed after it.
    BoardRules bm;
    std::unique_ptr<AI> ai;
    explicit Fixture(const std::vector<std::string>& rows, Rules rules = {}) {
        bm.board = DiagramBoard(rows, rules);
        ai = std::make_unique<AI>(1.0f, bm.Width(), bm.Height(), bm);
    }
    float Eval() { return ai->EvalBoard(bm.GetTiles()); }
};

Rules Exits() {
    Rules r;
    r.corner_exit = true;
    return r;
}

}  // namespace

TEST(AiEval, MaterialAndTheKing) {
    EXPECT_EQ(Fixture(KingRows("...K...", 3)).Eval(), -110.0f);
    // On an edge square that is not a corner.
    EXPECT_EQ(Fixture(KingRows("K......", 3)).Eval(), -460.0f);
    // With corner exits a plain edge square is no escape: 80 - 40 - 150, as in the middle.
    EXPECT_EQ(Fixture(KingRows("K......", 3), Exits()).Eval(), -110.0f);
    // The King on an exit corner.
    EXPECT_EQ(Fixture(KingRows("X.ttt..", 6), Exits()).Eval(), -500.0f + 80 - 40);
}

// The five defenders close off the King on (3, 0) and the empty (3, 1) beside him. The edge alone
// would not count under these rules, so the 500 comes from the fort.
TEST(AiEval, KingInAFortOnTheEdgeCountsAsEscapedWithExits) {
    Fixture f(
        {
            "t......",
            "t......",
            "t......",
            "t......",
            "...T...",
            "..T.T..",
            "t.TKT.t",
        },
        Exits());
    // 6 attackers, 5 defenders, King escaped.
    EXPECT_EQ(f.Eval(), 60.0f - 50 - 500);
}

TEST(AiEval, DefenderBiasWeightsDefendersWhicheverSideTheComputerPlays) {
    // The bias doubles both the defenders' 40 and the unescaped King's 150.
    Fixture f(KingRows("...K...", 3));
    f.ai->def_bias = 2.0f;
    EXPECT_EQ(f.Eval(), 80.0f - 80 - 300);
    Fixture edge(KingRows("K......", 3));
    edge.ai->def_bias = 2.0f;
    EXPECT_EQ(edge.Eval(), 80.0f - 80 - 500) << "the escaped King's 500 is not weighted";
    edge.ai->SetBias(3.0f, 1.0f);
    EXPECT_EQ(edge.Eval(), 240.0f - 40 - 500);
}

TEST(AiEval, IsWin) {
    Fixture inner(KingRows("...K...", 3));
    // The diagram is the position after the move, with the King already on its target square,
    // which is how the search calls isWin too.
    EXPECT_FALSE(inner.ai->isWin(Move(1, 3, 3, 3), inner.bm.GetTiles()));
    Fixture edge(KingRows("K......", 3));
    EXPECT_TRUE(edge.ai->isWin(Move(3, 3, 0, 3), edge.bm.GetTiles()));
    Fixture edge_exits(KingRows("K......", 3), Exits());
    EXPECT_FALSE(edge_exits.ai->isWin(Move(3, 3, 0, 3), edge_exits.bm.GetTiles()));
    Fixture exit(KingRows("X.ttt..", 6), Exits());
    EXPECT_TRUE(exit.ai->isWin(Move(0, 3, 0, 6), exit.bm.GetTiles()));
}

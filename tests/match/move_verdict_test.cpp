/*
 * Checks how a move is judged once it has been carried out: who has won, if anyone, and why. Each
 * table case draws a small position, plays one move on it and hands the resulting board and move
 * report to the judge. A separate test fills in the report by hand to check the fort win alone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "match/move_verdict.h"
#include "rules/move_execution.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;

namespace {

struct VerdictCase {
    const char* name;
    // The top row comes first, so the last string is y = 0. In the first case the K in the fourth
    // of five rows stands at (0, 1), where its move starts.
    std::vector<std::string> rows;
    bool corner_exit;
    Move move;
    int mover;
    // Empty when the move must leave the match undecided.
    std::optional<Verdict> expected;
};

class MatchVerdict : public testing::TestWithParam<VerdictCase> {};

std::string CaseName(const testing::TestParamInfo<VerdictCase>& c) {
    return c.param.name;
}

TEST_P(MatchVerdict, JudgesTheMoveJustPlayed) {
    const VerdictCase& c = GetParam();
    Rules rules;
    rules.corner_exit = c.corner_exit;
    BoardRules board;
    board.board = DiagramBoard(c.rows, rules);
    MoveObserver quiet;
    // The judge needs the position after the move and the report of what it did, so the move is
    // executed first.
    const MoveReport report = ExecuteMove(board, c.move, quiet);
    const std::optional<Verdict> verdict = JudgeMove(board, c.move, report, c.mover);
    // Stops here on a mismatch, so the expected verdict is not read below when the case has none.
    ASSERT_EQ(verdict.has_value(), c.expected.has_value());
    if (verdict) {
        EXPECT_EQ(verdict->winner, c.expected->winner);
        EXPECT_EQ(verdict->reason, c.expected->reason);
    }
}

// In the first case the king reaches the corner (0, 4) and also traps the t at (1, 4) against the
// T at (2, 4), yet the escape must be the reason given. The third and fourth cases make the same
// king move to the top edge and differ in the corner rule and the marked corners: only the third
// is a win.
INSTANTIATE_TEST_SUITE_P(Cases, MatchVerdict,
                         testing::Values(
                             // The escape counts although the same move also captures.
                             VerdictCase{"EscapeBeforeItsCapture",
                                         {"xtT..", ".....", ".....", "K....", "....t"},
                                         true,
                                         Move(0, 1, 0, 4),
                                         1,
                                         Verdict{1, WinReason::KingEscaped}},
                             VerdictCase{"KingCapturedForTheMover",
                                         {".....", ".....", "T....", "tK..t"},
                                         false,
                                         Move(4, 0, 2, 0),
                                         0,
                                         Verdict{0, WinReason::KingCaptured}},
                             VerdictCase{"KingOnAnEdgeWithoutCornerExits",
                                         {".....", ".K...", ".....", "t...t"},
                                         false,
                                         Move(1, 2, 1, 3),
                                         1,
                                         Verdict{1, WinReason::KingReachedEdge}},
                             VerdictCase{"AnEdgeIsNoWayOutWithCornerExits",
                                         {"x...x", ".K...", ".....", "t...t"},
                                         true,
                                         Move(1, 2, 1, 3),
                                         1,
                                         std::nullopt},
                             VerdictCase{"TheLastDefenderTaken",
                                         {".....", ".....", "tT..t"},
                                         false,
                                         Move(4, 0, 2, 0),
                                         0,
                                         Verdict{0, WinReason::NoPiecesLeft}},
                             VerdictCase{"AQuietMove",
                                         {".....", ".K...", ".....", "t...t"},
                                         false,
                                         Move(4, 0, 3, 0),
                                         0,
                                         std::nullopt}),
                         CaseName);

// No move is executed: the report alone claims the fort. The king stays at (1, 2), away from every
// edge, so reaching an edge cannot account for the win.
TEST(MatchVerdictFort, AFortWinsForTheMover) {
    BoardRules board;
    board.board = DiagramBoard({".....", ".K...", ".....", "t...t"});
    MoveReport report;
    report.fort = true;
    const std::optional<Verdict> verdict = JudgeMove(board, Move(1, 2, 1, 2), report, 1);
    ASSERT_TRUE(verdict.has_value());
    EXPECT_EQ(*verdict, (Verdict{1, WinReason::KingInFort}));
}

}  // namespace

/*
 * Checks how ApplyRuleFixtures turns the throne and exit flags of a board's rules into objects on
 * its squares. The parameterised test seeds a board with misplaced fixtures, applies the flags and
 * then walks over every square. The second test applies them twice to a board that holds pieces,
 * which must stay where they are.
 */
#include <gtest/gtest.h>

#include "rules/board_fixtures.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;

namespace {

// Takes over the caller's reference to the board, so changes made through the returned rules
// object land on that board.
BoardRules On(BoardPtr board) {
    BoardRules rules;
    rules.board = std::move(board);
    return rules;
}

struct FixtureCase {
    const char* name;
    int width, height;
    bool throne, exits;
};

class RulesBoardFixtures : public testing::TestWithParam<FixtureCase> {};

// Every square is checked: the flags write exactly the centre and the corners, nothing else.
TEST_P(RulesBoardFixtures, FlagsDecideCentreAndCorners) {
    const FixtureCase c = GetParam();
    // The seeds below are of the wrong kind on purpose: an exit in the centre and a throne in a
    // corner. With a flag set they have to be replaced, with it off they have to be cleared.
    BoardRules b = On(DiagramBoard(std::vector<std::string>(c.height, std::string(c.width, '.')),
                                   Rules{.kings_throne = c.throne, .corner_exit = c.exits}));
    // A map may already hold fixtures there (and elsewhere); the flags override only their squares.
    b.SetObjectAt(c.width / 2, c.height / 2, std::make_shared<Object>(Object{"Exit", true}));
    b.SetObjectAt(0, 0, std::make_shared<Object>(Object{"KingsThrone", true}));
    b.SetObjectAt(1, 0, std::make_shared<Object>(Object{"Exit", true}));

    ApplyRuleFixtures(b);

    // Integer division picks the centre on even sizes: 10 by 10 gives (5, 5) and 6 by 5 gives (3,
    // 2).
    const int cx = c.width / 2, cy = c.height / 2;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const ObjectPtr obj = b.GetObjectAt(x, y);
            const bool corner = (x == 0 || x == c.width - 1) && (y == 0 || y == c.height - 1);
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            if (x == cx && y == cy) {
                // ASSERT ends the test at the first square where presence and flag disagree.
                ASSERT_EQ(obj != nullptr, c.throne);
                if (obj) {
                    EXPECT_EQ(obj->type, "KingsThrone");
                    EXPECT_TRUE(obj->can_capture);
                }
            } else if (corner) {
                ASSERT_EQ(obj != nullptr, c.exits);
                if (obj) {
                    EXPECT_EQ(obj->type, "Exit");
                    EXPECT_TRUE(obj->can_capture);
                    // Shared pointers compare by address, so an equal but separate Exit record
                    // would fail here.
                    EXPECT_EQ(obj, b.GetObjectAt(0, 0)) << "one record shared by the corners";
                }
            } else if (x == 1 && y == 0) {
                ASSERT_NE(obj, nullptr) << "a fixture off the rule squares stays";
            } else {
                EXPECT_EQ(obj, nullptr);
            }
        }
    }
}

// The last argument turns each case's name into part of the test name, so the names must be unique
// and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(Cases, RulesBoardFixtures,
                         testing::Values(FixtureCase{"Odd9Both", 9, 9, true, true},
                                         FixtureCase{"Even10Both", 10, 10, true, true},
                                         FixtureCase{"ThroneOnly", 7, 7, true, false},
                                         FixtureCase{"ExitsOnly", 11, 11, false, true},
                                         FixtureCase{"NeitherClears", 9, 9, false, false},
                                         FixtureCase{"Wide", 6, 5, true, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RulesBoardFixturesTest, KeepsPiecesAndIsIdempotent) {
    // The last row of a diagram is y = 0, so the attacker stands on (0, 0), a corner without an
    // exit until the rules are applied.
    BoardRules b = On(DiagramBoard({"x...x", ".....", "..H..", ".....", "t...."},
                                   Rules{.kings_throne = true, .corner_exit = true}));
    ApplyRuleFixtures(b);
    ApplyRuleFixtures(b);
    ASSERT_NE(b.GetPieceAt(2, 2), nullptr);
    EXPECT_TRUE(b.GetPieceAt(2, 2)->IsKing());
    ASSERT_NE(b.GetPieceAt(0, 0), nullptr) << "a piece on a corner keeps its square";
    EXPECT_EQ(b.GetObjectAt(0, 0)->type, "Exit");
    EXPECT_EQ(b.GetObjectAt(2, 2)->type, "KingsThrone");
}

}  // namespace

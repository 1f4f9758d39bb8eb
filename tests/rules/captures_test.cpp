/*
 * Checks which pieces a finished move captures, first by the custodial and enclosure rules through
 * CheckCapture, then along the edge through CheckShieldWall. Boards are drawn as text with the
 * last row as y = 0, and the mover already stands on its target square. Both calls only report
 * captures, and the helpers reduce these to coordinates for comparison.
 */
#include <gtest/gtest.h>

#include "rules/board_rules.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;

namespace {

struct Square {
    int x, y;
    bool operator==(const Square&) const = default;
};

// Keeps the order of the captures, so the expected lists also fix the order in which directions
// are scanned.
std::vector<Square> Squares(const std::vector<Capture>& captures) {
    std::vector<Square> out;
    for (const Capture& c : captures)
        out.push_back({c.x, c.y});
    return out;
}

// Passes the board's own tiles; CheckCapture can also be given another set.
std::vector<Square> Custodial(const std::vector<std::string>& rows, int x, int y, Rules r = {}) {
    BoardRules bm;
    bm.board = DiagramBoard(rows, r);
    return Squares(bm.CheckCapture(x, y, bm.GetTiles()));
}

std::vector<Square> ShieldWall(const std::vector<std::string>& rows, int x, int y) {
    BoardRules bm;
    bm.board = DiagramBoard(rows);
    return Squares(bm.CheckShieldWall(x, y, bm.GetTiles()));
}

// With this rule a King between two attackers is no longer taken; all four of his sides have to be
// closed.
Rules Enclosure() {
    Rules r;
    r.enclosure = true;
    return r;
}

}  // namespace

TEST(RulesCaptures, CustodialCases) {
    struct Case {
        const char* why;
        std::vector<std::string> rows;
        int x, y;  // the mover
        Rules rules;
        std::vector<Square> expected;
    };
    // In "tTt" the mover at (0, 0) finds a defender at (1, 0) and a partner at (2, 0), so (1, 0)
    // is reported. A piece moving in between two enemies is not captured, because only the mover's
    // neighbours are tested.
    const std::vector<Case> cases = {
        {"defender between two attackers", {"tTt"}, 0, 0, {}, {{1, 0}}},
        {"far side is the edge", {"Tt."}, 1, 0, {}, {}},
        {"empty throne captures a defender", {"tTh"}, 0, 0, {}, {{1, 0}}},
        {"empty exit captures an attacker", {"Ttx"}, 0, 0, {}, {{1, 0}}},
        {"King on the throne closes for a defender mover", {"TtH"}, 0, 0, {}, {{1, 0}}},
        {"King on the throne does not close for an attacker", {"tTH"}, 0, 0, {}, {}},
        {"own piece beyond is no capture", {"tTT"}, 0, 0, {}, {}},
        {"moving into a gap is safe", {"TtT"}, 1, 0, {}, {}},
        {"four at once, left up right down",
         {"..t..", "..T..", "tTtTt", "..T..", "..t.."},
         2,
         2,
         {},
         {{1, 2}, {2, 3}, {3, 2}, {2, 1}}},
        {"King taken like a Swede without enclosure", {"tKt"}, 0, 0, {}, {{1, 0}}},
        {"King not taken between two with enclosure", {"...", "tKt", "..."}, 0, 1, Enclosure(), {}},
        {"King enclosed by three attackers and the empty throne",
         {".t.", "tKt", ".h."},
         0,
         1,
         Enclosure(),
         {{1, 1}}},
        {"King with a defender beside him stays", {".t.", "tKt", ".T."}, 0, 1, Enclosure(), {}},
        {"King on the edge is never enclosed", {"tKt", ".t."}, 0, 1, Enclosure(), {}},
        {"enclosure leaves Swedes to the custodial rule", {"tTt"}, 0, 0, Enclosure(), {{1, 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Custodial(c.rows, c.x, c.y, c.rules), c.expected) << c.why;
    }
}

TEST(RulesCaptures, FarPartnerMustBeAbleToCapture) {
    BoardRules bm;
    bm.board = DiagramBoard({"tTtx"});
    bm.GetTileAt(2, 0).piece->can_capture = false;
    // The exit at (3, 0) does not help: only the square directly beyond the victim can close the
    // capture.
    EXPECT_TRUE(bm.CheckCapture(0, 0, bm.GetTiles()).empty());
    // The capture keeps the very piece object that stood on the board.
    bm.GetTileAt(2, 0).piece->can_capture = true;
    const auto captures = bm.CheckCapture(0, 0, bm.GetTiles());
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0].piece, bm.GetTileAt(1, 0).piece);
    EXPECT_NE(bm.GetTileAt(1, 0).piece, nullptr) << "the test only reports";
}

TEST(RulesCaptures, CheckCaptureReadsTheGivenTiles) {
    BoardRules bm;
    bm.board = DiagramBoard({"t.t"});
    Tiles copy;
    // Copies the tiles themselves, not just the pointers, so the piece added at index 1, square
    // (1, 0), never reaches the board.
    for (const TilePtr& t : bm.GetTiles())
        copy.push_back(std::make_shared<Tile>(*t));
    copy[1]->piece = std::make_shared<Piece>(Piece{"Swede", 1, true});
    EXPECT_EQ(Squares(bm.CheckCapture(0, 0, copy)), (std::vector<Square>{{1, 0}}));
    EXPECT_TRUE(bm.CheckCapture(0, 0, bm.GetTiles()).empty());
}

TEST(RulesShieldWall, Cases) {
    struct Case {
        const char* why;
        std::vector<std::string> rows;
        int x, y;
        std::vector<Square> expected;
    };
    // A run of enemies next to the mover has to be pinned from the inner row and closed at its far
    // end. In the first case the mover at (4, 0) meets (3, 0) and (2, 0), both pinned from y = 1,
    // and (1, 0) closes the run. The King counts as part of a run but is left out of the result. A
    // corner mover belongs to its vertical edge, so a closed run along the bottom is not found
    // from there.
    const std::vector<Case> cases = {
        {"bottom edge run of two, reported from the mover outward",
         {".......", ".......", ".......", ".......", ".......", "..tt...", ".tTTt.."},
         4,
         0,
         {{3, 0}, {2, 0}}},
        {"one defender of the run not pinned from inside",
         {".......", ".......", ".......", ".......", ".......", "...t...", ".tTTt.."},
         4,
         0,
         {}},
        {"run closed by an empty exit corner",
         {".....", ".....", ".....", ".tt..", "xTTt."},
         3,
         0,
         {{2, 0}, {1, 0}}},
        {"the King inside the run stays",
         {".......", ".......", ".......", ".ttt...", "tTKTt.."},
         4,
         0,
         {{3, 0}, {1, 0}}},
        {"run length 0: own piece beside", {".....", ".....", ".t...", "..tt.", "..tt."}, 3, 0, {}},
        {"inner square never triggers", {".....", ".....", "..t..", ".....", "....."}, 2, 2, {}},
        {"run not closed at the far end", {".....", ".....", ".....", ".tt..", ".TTt."}, 3, 0, {}},
        {"both directions close: only clockwise (towards -x on the bottom edge)",
         {".......", ".......", ".......", ".......", ".......", ".t.t.t.", "tTtTt.."},
         2,
         0,
         {{1, 0}}},
        {"corner scans only along its vertical edge",
         {".....", ".....", ".....", ".t...", "tTt.."},
         0,
         0,
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShieldWall(c.rows, c.x, c.y), c.expected) << c.why;
    }
}

TEST(RulesShieldWall, DefendersPinAttackersOnTheLeftEdge) {
    // Left edge, edge vector (-1, 0): clockwise along it is (0, 1), upwards.
    const auto captures = ShieldWall(
        {
            "T....",
            "tT...",
            "tT...",
            "T....",
            ".....",
        },
        0, 1);
    // The defenders at (1, 2) and (1, 3) pin the run from inside, and the one in the corner (0, 4)
    // closes it.
    EXPECT_EQ(captures, (std::vector<Square>{{0, 2}, {0, 3}}));
}

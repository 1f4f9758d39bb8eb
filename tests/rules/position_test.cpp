/*
 * Checks Position, the form of a board that moves are made and undone on, against the board it was
 * built from and against its own slower answers. A move goes through MakeMove, which fills a
 * Captures record, and UndoMove needs that same record to put the taken pieces back. The key is
 * kept up to date along the way and must equal one computed from scratch. Move counts, move lists,
 * perft totals and the forecast of captures are then checked against each other, partly in random
 * games on the built-in maps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "boards/serialize.h"
#include "rules/perft.h"
#include "rules/position.h"
#include "rules/rules_match.h"
#include "tests/support/built_in_maps.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;

namespace {

// Plays the moves in turn without checking that they are legal, so the caller must pass legal
// ones. The capture record is local, so the returned position cannot be taken back move by move.
Position Play(const BoardPtr& board, const std::vector<Move>& moves,
              ShieldWallOrder order = ShieldWallOrder::AfterCustodial) {
    Position p(*board, order);
    Position::Captures captures;
    for (const Move& m : moves)
        p.MakeMove(p.Cell(m.from.x, m.from.y), p.Cell(m.to.x, m.to.y), captures);
    return p;
}

Rules ShieldWallRules() {
    Rules r;
    r.shield_wall = true;
    return r;
}

}  // namespace

TEST(RulesPosition, WritesEveryBuiltInBoardBackExactly) {
    for (const std::string& file : BuiltInMapFiles()) {
        const BoardPtr board = LoadMap(file);
        const Position position(*board, ShieldWallOrder::AfterCustodial);
        EXPECT_TRUE(position.Mirrors(board->tiles)) << file;
        EXPECT_EQ(Serialize::BoardToJson(*position.ToBoard()), Serialize::BoardToJson(*board))
            << file;
    }
    // Types no rule knows travel too: a piece of another type, a fixture of another type.
    BoardPtr odd = DiagramBoard({"t.x", ".T.", "..h"});
    // Tiles are stored row by row from y = 0, so on this 3 x 3 board index 6 is (0, 2), the
    // attacker, 4 is (1, 1), under the defender, and 1 is the empty (1, 0).
    odd->tiles[6]->piece->type = "Scout";
    odd->tiles[4]->obj = std::make_shared<Object>(Object{"Well", false});
    odd->tiles[1]->type = "Ice";
    const Position position(*odd, ShieldWallOrder::AfterCustodial);
    EXPECT_EQ(Serialize::BoardToJson(*position.ToBoard()), Serialize::BoardToJson(*odd));
}

TEST(RulesPosition, TheKeyFollowsThePiecesAndTheSideToMove) {
    const BoardPtr board = LoadMap("brandubh.json");
    const Position start(*board, ShieldWallOrder::AfterCustodial);
    EXPECT_EQ(start.Key(), start.ComputeKey());
    // The same position reached in two orders.
    const Move a1(3, 0, 2, 0);
    const Move a2(3, 6, 2, 6);
    const Move d(3, 2, 2, 2);
    const Position one = Play(board, {a1, d, a2});
    const Position other = Play(board, {a2, d, a1});
    EXPECT_EQ(one.Key(), other.Key());
    EXPECT_EQ(one.Key(), one.ComputeKey());
    EXPECT_NE(one.Key(), start.Key());
    // Only the side to move differs.
    const Position defenders_to_move(*board, ShieldWallOrder::AfterCustodial, kDefenders);
    EXPECT_NE(defenders_to_move.Key(), start.Key());
    // Made and undone, every move of the opening gives the key back.
    Position p = start;
    std::vector<PackedMove> moves;
    p.GenerateMoves(kAttackers, moves);
    Position::Captures captures;
    // The key after a move is checked against a full recomputation, which would show a piece or a
    // side change that the running update missed.
    for (const PackedMove m : moves) {
        p.MakeMove(MoveFrom(m), MoveTo(m), captures);
        EXPECT_NE(p.Key(), start.Key());
        EXPECT_EQ(p.Key(), p.ComputeKey());
        p.UndoMove(MoveFrom(m), MoveTo(m), captures);
        // Fatal, because a position not fully restored would spoil the check of each move after
        // it.
        ASSERT_EQ(p.Key(), start.Key());
    }
}

TEST(RulesPosition, TheShieldWallInPlayAndInTheSearch) {
    // (1, 0) is taken by the custodial capture; the search's scan still sees it in the wall.
    const BoardPtr board = DiagramBoard({".....", ".....", ".t...", "tT..t"}, ShieldWallRules());
    // The number of entries expected in the capture record: one cell, or the same cell twice when
    // the wall scan runs before the removal.
    struct Case {
        ShieldWallOrder order;
        size_t listed;
    };
    for (const Case c :
         {Case{ShieldWallOrder::AfterCustodial, 1}, Case{ShieldWallOrder::BeforeRemoval, 2}}) {
        Position p(*board, c.order);
        const uint64_t key = p.Key();
        Position::Captures captures;
        p.MakeMove(p.Cell(4, 0), p.Cell(2, 0), captures);
        ASSERT_EQ(captures.cells.size(), c.listed);
        EXPECT_EQ(captures.custodial, 1u);
        for (const uint16_t cell : captures.cells)
            EXPECT_EQ(cell, p.Cell(1, 0));
        EXPECT_EQ(p.At(p.Cell(1, 0)), Position::kEmpty);
        // Two entries for one cell must still take one piece off the count; the undo below must
        // likewise bring back one defender and the old key.
        EXPECT_EQ(p.SideCount(kDefenders), 0);
        EXPECT_EQ(p.Victory(), kAttackers);
        p.UndoMove(p.Cell(4, 0), p.Cell(2, 0), captures);
        EXPECT_TRUE(p.Mirrors(board->tiles));
        EXPECT_EQ(p.Key(), key);
        EXPECT_EQ(p.SideCount(kDefenders), 1);
    }
}

TEST(RulesPosition, AFixtureNoRuleKnowsStopsOnlyTheGenerator) {
    // The Swede's one free neighbour holds a "Well": the trapped-side test lets it move there,
    // the move generator keeps every piece but the King off a fixture.
    BoardPtr board = DiagramBoard({"t.", "TT"});
    // Index 3 is (1, 1), the free tile to the right of the attacker on (0, 1); the tile below it
    // holds a defender.
    board->tiles[3]->obj = std::make_shared<Object>(Object{"Well", true});
    const Position p(*board, ShieldWallOrder::AfterCustodial);
    EXPECT_TRUE(p.CanMove(kAttackers));
    EXPECT_EQ(p.CountMoves(kAttackers), 0u);
    // On a throne the two tests agree again. A new Position is built so that the renamed fixture
    // is read in.
    board->tiles[3]->obj->type = std::string(kKingsThrone);
    EXPECT_FALSE(Position(*board, ShieldWallOrder::AfterCustodial).CanMove(kAttackers));
}

TEST(RulesPosition, PerftDividesIntoItsCountAndLeavesThePositionAsItWas) {
    for (const char* file : {"brandubh.json", "tablut.json"}) {
        const BoardPtr board = LoadMap(file);
        Position p(*board, ShieldWallOrder::AfterCustodial);
        const uint64_t key = p.Key();
        Perft perft(p, 3);
        uint64_t sum = 0;
        // Divide splits the total by first move, so its leaves must add up to what Count finds for
        // the same depth.
        for (const Perft::Branch& b : perft.Divide())
            sum += b.leaves;
        EXPECT_EQ(sum, perft.Count()) << file;
        EXPECT_EQ(p.Key(), key) << file;
        EXPECT_TRUE(p.Mirrors(board->tiles)) << file;
        // At depth 1 each legal move is one leaf, so perft must agree with the plain move count.
        EXPECT_EQ(Perft(p, 1).Count(), p.CountMoves(kAttackers)) << file;
    }
}

TEST(RulesPosition, CountsWhatItGeneratesOnBoardsOfAnySize) {
    // 33 columns is past the boards whose lines are kept as bit masks.
    for (const int width : {7, 31, 33}) {
        // The pieces are placed relative to the width, so each board has an exit and an attacker
        // near both ends of its long lines. In the middle, width 7 puts T, K and the throne on
        // columns 2, 3 and 4, and width 33 puts them on 15, 16 and 17.
        std::vector<std::string> rows(5, std::string(size_t(width), '.'));
        rows[0].replace(0, 3, "x.t");
        rows[2].replace(size_t(width / 2) - 1, 3, "TKh");
        rows[4].replace(size_t(width) - 3, 3, "t.x");
        rows[3][1] = 't';
        const BoardPtr board = DiagramBoard(rows);
        const Position p(*board, ShieldWallOrder::AfterCustodial);
        for (const int team : {kAttackers, kDefenders}) {
            std::vector<PackedMove> moves;
            p.GenerateMoves(team, moves);
            EXPECT_EQ(p.CountMoves(team), moves.size()) << width << " team " << team;
            // MoveCapacity must be an upper bound, since callers size raw buffers by it.
            EXPECT_LE(moves.size(), p.MoveCapacity());
        }
    }
}

TEST(RulesPosition, ACopyKeepsItsBoardWhenTheOriginalIsBuiltAgain) {
    const BoardPtr brandubh = LoadMap("brandubh.json");
    const BoardPtr tablut = LoadMap("tablut.json");
    Position p(*brandubh, ShieldWallOrder::AfterCustodial);
    const Position copy = p;
    // Rebuilds p in place for a board of another size; the copy made before must not see any of
    // it.
    p.Build(tablut->tiles, tablut->width, tablut->height, tablut->rules,
            ShieldWallOrder::AfterCustodial);
    EXPECT_EQ(Serialize::BoardToJson(*copy.ToBoard()), Serialize::BoardToJson(*brandubh));
    EXPECT_TRUE(p.Mirrors(tablut->tiles));
    // Equal to the key of a fresh Position, so nothing of the earlier board is left in the rebuilt
    // one.
    EXPECT_EQ(p.Key(), Position(*tablut, ShieldWallOrder::AfterCustodial).Key());
}

TEST(RulesPosition, PerftOfThe11x11Opening) {
    const BoardPtr board = LoadMap("copenhagen.json");
    Position p(*board, ShieldWallOrder::AfterCustodial);
    // Perft counts sequences of moves, not distinct positions, so two orders leading to one
    // position count twice. 6788 / 116 is about 58.5 replies to each first move. A rule change
    // that alters which moves are legal can change these totals.
    const uint64_t expected[] = {116, 6788, 806344};
    for (int depth = 1; depth <= 3; ++depth)
        EXPECT_EQ(Perft(p, depth).Count(), expected[depth - 1]) << "depth " << depth;
}

TEST(RulesPosition, ABoardTooLargeToPlayIsRefusedWithItsSize) {
    // The limit is not on the length of a side, as 1000 x 60 fits. It is also stricter than the
    // bare tile count: 254 x 254 = 64516 would still be below the 65536 values of a 16-bit cell
    // number.
    EXPECT_TRUE(Position::Fits(253, 253));
    EXPECT_FALSE(Position::Fits(254, 254));
    EXPECT_TRUE(Position::Fits(1000, 60));
    BoardRules big;
    big.DefaultBoard(254, 254, "Grass");
    try {
        RulesMatch match(big.board);
        FAIL() << "a 254 x 254 board was played";
    } catch (const std::length_error& e) {
        EXPECT_NE(std::string(e.what()).find("254 x 254"), std::string::npos) << e.what();
    }
}

// Random games on every built-in map, the King taken by enclosure or like any piece: the test
// before a move names exactly the moves whose custodial captures take something, and the
// generator into a buffer gives the vector's moves.
TEST(RulesPosition, ForeseesEveryCustodialCaptureOfAMove) {
    // A fixed seed repeats the same games on each run. One generator serves all maps, so adding or
    // reordering maps changes the games that follow.
    std::mt19937 rng(5);
    int captures_seen = 0;
    for (const std::string& file : BuiltInMapFiles()) {
        for (const bool enclosure : {false, true}) {
            BoardPtr board = LoadMap(file);
            board->rules.enclosure = enclosure;
            Position p(*board, ShieldWallOrder::AfterCustodial);
            std::vector<PackedMove> moves;
            // Sized by MoveCapacity because the generator that takes a pointer is given no length
            // to stop at.
            std::vector<PackedMove> buffer(p.MoveCapacity());
            Position::Captures captures;
            // The ply limit ends games that would otherwise wander on without a winner.
            for (int ply = 0; ply < 120 && p.Victory() == kNoTeam; ++ply) {
                moves.clear();
                p.GenerateMoves(p.SideToMove(), moves);
                ASSERT_EQ(p.GenerateMoves(p.SideToMove(), buffer.data()), moves.size());
                ASSERT_TRUE(std::equal(moves.begin(), moves.end(), buffer.begin())) << file;
                if (moves.empty())
                    break;
                for (const PackedMove m : moves) {
                    p.MakeMove(MoveFrom(m), MoveTo(m), captures);
                    // Read before the undo; MoveCaptures is then asked on the restored position,
                    // as it would be before a real move.
                    const bool took = captures.custodial > 0;
                    p.UndoMove(MoveFrom(m), MoveTo(m), captures);
                    ASSERT_EQ(p.MoveCaptures(MoveFrom(m), MoveTo(m)), took)
                        << file << " ply " << ply << " " << p.ToMove(m).ToString();
                    captures_seen += took;
                }
                const PackedMove m = moves[rng() % moves.size()];
                p.MakeMove(MoveFrom(m), MoveTo(m), captures);
            }
        }
    }
    // Guards against an empty success: if no move took anything, a forecast that says no each time
    // would pass the checks above.
    EXPECT_GT(captures_seen, 100);
}

TEST(RulesPosition, AMoveBesideAnEnclosedKingForeseesHisCapture) {
    Rules rules;
    rules.enclosure = true;
    // Three attackers hold the King; the fourth side is filled by a slide from the left.
    const BoardPtr board = DiagramBoard({".....", "...t.", "t..Kt", "...t."}, rules);
    const Position p(*board, ShieldWallOrder::AfterCustodial);
    // The King on (3, 1) has attackers above, below and to the right, so the slide to (2, 1)
    // closes the last side.
    EXPECT_TRUE(p.MoveCaptures(p.Cell(0, 1), p.Cell(2, 1)));
    // Stopping short leaves the side open.
    EXPECT_FALSE(p.MoveCaptures(p.Cell(0, 1), p.Cell(1, 1)));
}

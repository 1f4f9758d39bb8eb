/*
 * Runs the strong engine on small diagrams and on built-in maps, and checks its answers against
 * fixed moves, score bounds or a RulesMatch that has to accept the move. The Think helper searches
 * to a depth with a new engine each time, while tests of node limits, stopping, reports or a kept
 * table build their own. The helpers named Expect take a thread count, so one set of checks serves
 * both the single-threaded and the four-thread tests. Side 0 is the attackers, side 1 the
 * defenders.
 */
#include <gtest/gtest.h>

#include "ai/strong/played_moves.h"
#include "ai/strong/search.h"
#include "boards/serialize.h"
#include "rules/board_fixtures.h"
#include "rules/move_generation.h"
#include "rules/rules_match.h"
#include "tests/ai/strong_test_rules.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;
using Strong::Engine;
using Strong::Limits;
using StrongTest::Flags;

namespace {

// `board` is the position after the moves in `history`, not before them. The engine lives for one
// call, so no result can lean on an earlier search.
Strong::Result Think(const BoardPtr& board, int side, int depth,
                     const std::vector<Move>& history = {}, int threads = 1) {
    Engine engine(1);
    engine.Threads(threads);
    Limits limits;
    limits.depth = depth;
    return engine.Think(*board, side, history, limits);
}

// Scores are from the view of the side that searched, so a win within kMaxPly of kWin reads as
// forced for either side. The mirrored bound, below -kWin + kMaxPly, is a forced loss.
bool Forced(int score) {
    return score > Strong::kWin - Strong::kMaxPly;
}

struct Pinned {
    const char* what;
    std::vector<std::string> rows;
    Rules rules;
    int side;
    Move best;
};

// Small positions with one right answer.
std::vector<Pinned> PinnedCases() {
    // The first row is the top of the board: on 7 rows, row index 4 is y = 2. In the third case
    // the attacker on (0, 2) slides to (3, 2), just under the King on (3, 3), whose other
    // neighbour on that line is the attacker on (3, 4). In the last, (0, 3) to (0, 1) shuts in the
    // defender on (0, 0), already blocked by (1, 0).
    return {
        {"the King walks out to an exit",
         {"x.....x", ".......", "...t...", "K..t...", ".......", "t......", "x.....x"},
         Flags(false, true),
         1,
         Move(0, 3, 0, 6)},
        {"the King walks out to the edge",
         {".......", "...t...", "...t...", "...K..t", "...t...", ".......", "......."},
         Flags(true, false),
         1,
         Move(3, 3, 0, 3)},
        {"the King between two attackers is taken",
         {".......", ".......", "...t...", "...K...", "t......", ".......", "......."},
         Flags(false, true),
         0,
         Move(0, 2, 3, 2)},
        {"the King on four sides is taken",
         {".......", ".......", "...t...", "..tKt..", "t......", ".......", "......."},
         Flags(true, true),
         0,
         Move(0, 2, 3, 2)},
        {"the side left without a move loses",
         {".......", ".......", ".......", "t......", ".......", ".......", "Tt....."},
         Flags(false, false),
         0,
         Move(0, 3, 0, 1)},
    };
}

// At every depth, on one thread and with threads sharing the table.
void ExpectTheOnlyRightMove(int threads) {
    for (const Pinned& c : PinnedCases()) {
        // One ply is enough to find each win; the deeper searches must not trade it for another
        // move.
        for (int depth : {1, 2, 4}) {
            const Strong::Result r =
                Think(DiagramBoard(c.rows, c.rules), c.side, depth, {}, threads);
            // A failed ASSERT returns from this helper only, which therefore has to return void.
            ASSERT_TRUE(r.found) << c.what;
            EXPECT_EQ(r.best, c.best)
                << c.what << " at depth " << depth << ": " << r.best.ToString();
            EXPECT_TRUE(Forced(r.score)) << c.what << " at depth " << depth << ": " << r.score;
        }
    }
}

}  // namespace

TEST(StrongSearch, PlaysTheOnlyRightMove) {
    ExpectTheOnlyRightMove(1);
}

TEST(StrongSearch, SeveralThreadsPlayTheOnlyRightMove) {
    ExpectTheOnlyRightMove(4);
}

namespace {

// A King with one open line to a corner is stopped: the only answers close the line.
void ExpectTheKingsOnlyLineClosed(int threads) {
    // Built anew for each use, so the answer played in the match does not reach the next depth's
    // search. The King on (3, 6) is blocked to the right and below, leaving (2, 6) and (1, 6) open
    // towards the corner (0, 6). Only the attacker on (2, 2) can reach that line in one move, by
    // going up its column.
    const auto board = [] {
        return DiagramBoard(
            {"x..Kt.x", "...t...", ".......", "......T", "..t....", ".......", "x.....x"},
            Flags(true, true));
    };
    // The danger is the King's reply, the second ply, so depth 1 is not asked.
    for (int depth : {2, 4}) {
        const Strong::Result r = Think(board(), 0, depth, {}, threads);
        ASSERT_TRUE(r.found);
        EXPECT_TRUE(r.best == Move(2, 2, 2, 6)) << "depth " << depth << ": " << r.best.ToString();
        RulesMatch match(board());
        std::vector<std::string> events;
        ASSERT_EQ(match.Play(r.best, events), "");
        // Searches again from the defenders' side: after the block they must have no forced win
        // within three plies.
        EXPECT_FALSE(Forced(Think(match.Board().board, 1, 3).score)) << "the King walks out";
    }
}

// The move that would be a side's third repetition loses; with the same board and no such
// history the engine plays it.
void ExpectTheThirdRepetitionAvoided(int threads) {
    const BoardPtr start =
        Serialize::LoadBoard(std::string(TAFL_SOURCE_DIR) + "/assets/maps/brandubh.json", false);
    RulesMatch match(start);
    std::vector<std::string> events;
    ASSERT_EQ(match.Play(Move(3, 6, 4, 6), events), "");
    const std::vector<Move> opening = {Move(3, 6, 4, 6)};
    // The move the engine likes when nothing has been repeated, so that avoiding it later can be
    // put down to the history.
    const Move a = Think(match.Board().board, 1, 3, opening).best;

    // Defenders play a, back, a, back while the attackers shuffle two other pieces.
    std::vector<Move> history = opening;
    std::vector<Move> attackers;
    std::vector<Move> candidates;
    GenerateMoves(match.Board(), match.Board().GetTiles(), 0, candidates);
    for (const Move& m : candidates) {
        // These moves are generated before `a` is played, so they must keep off both of its
        // squares or they would block it or its way back. Two different pieces are needed so that
        // neither attacker move is played more than once.
        if (attackers.size() < 2 && m.from != a.to && m.to != a.to && m.to != a.from &&
            (attackers.empty() || attackers[0].from != m.from))
            attackers.push_back(m);
    }
    ASSERT_EQ(attackers.size(), 2u);
    // Each side goes out and back twice, which restores the board on which `a` was chosen, with
    // the defenders to move. By then `a` has been played twice, and playing it again would be the
    // third time.
    for (const Move& m : {a, attackers[0], a.Inverse(), attackers[0].Inverse(), a, attackers[1],
                          a.Inverse(), attackers[1].Inverse()}) {
        ASSERT_EQ(match.Play(m, events), "") << m.ToString();
        history.push_back(m);
    }
    ASSERT_TRUE(match.Active());
    const Strong::Result r = Think(match.Board().board, 1, 3, history, threads);
    EXPECT_NE(r.best, a);
    // Giving up the repeated move must not make the position look lost.
    EXPECT_FALSE(r.score < -Strong::kWin + Strong::kMaxPly) << r.score;
    EXPECT_EQ(match.Play(r.best, events), "");
    EXPECT_TRUE(match.Active());
}

}  // namespace

TEST(StrongSearch, ClosesTheKingsOnlyLine) {
    ExpectTheKingsOnlyLineClosed(1);
}

TEST(StrongSearch, AvoidsTheThirdRepetition) {
    ExpectTheThirdRepetitionAvoided(1);
}

TEST(StrongSearch, SeveralThreadsCloseTheKingsOnlyLine) {
    ExpectTheKingsOnlyLineClosed(4);
}

TEST(StrongSearch, SeveralThreadsAvoidTheThirdRepetition) {
    ExpectTheThirdRepetitionAvoided(4);
}

TEST(StrongSearch, TheSameSeedAndNodeLimitPlayTheSameMove) {
    const BoardPtr board =
        Serialize::LoadBoard(std::string(TAFL_SOURCE_DIR) + "/assets/maps/tablut.json", false);
    Limits limits;
    // A limit in nodes, unlike one in time, stops both searches at the same point whatever the
    // machine's speed.
    limits.nodes = 20000;
    Engine a(1);
    Engine b(1);
    a.Seed(5);
    b.Seed(5);
    const Strong::Result ra = a.Think(*board, 0, {}, limits);
    const Strong::Result rb = b.Think(*board, 0, {}, limits);
    EXPECT_EQ(ra.best, rb.best);
    EXPECT_EQ(ra.nodes, rb.nodes);
    // The limit is met exactly, not overshot to some checking interval.
    EXPECT_EQ(ra.nodes, 20000u);
    EXPECT_EQ(ra.pv, rb.pv);
}

TEST(StrongSearch, AStopRequestedBeforehandStillAnswersALegalMove) {
    const BoardPtr board =
        Serialize::LoadBoard(std::string(TAFL_SOURCE_DIR) + "/assets/maps/copenhagen.json", false);
    // Set before Think begins, so the engine has to have a move ready without finishing a normal
    // search.
    std::atomic<bool> stop{true};
    Engine engine(1);
    const Strong::Result r = engine.Think(*board, 0, {}, Limits{}, &stop);
    ASSERT_TRUE(r.found);
    // Leaves room for the flag to be noticed a little late, but not for a real search.
    EXPECT_LE(r.nodes, 2048u);
    RulesMatch match(board);
    std::vector<std::string> events;
    EXPECT_EQ(match.Play(r.best, events), "");
}

TEST(StrongSearch, ReportsEachDepthWithItsPrincipalVariation) {
    const BoardPtr board =
        Serialize::LoadBoard(std::string(TAFL_SOURCE_DIR) + "/assets/maps/brandubh.json", false);
    Engine engine(1);
    std::vector<Strong::Info> infos;
    // The callback holds `infos` by reference, so the vector must outlive the search.
    engine.OnInfo([&](const Strong::Info& i) { infos.push_back(i); });
    Limits limits;
    limits.depth = 3;
    const Strong::Result r = engine.Think(*board, 0, {}, limits);
    ASSERT_EQ(infos.size(), 3u);
    for (size_t i = 0; i < infos.size(); ++i) {
        EXPECT_EQ(infos[i].depth, int(i) + 1);
        ASSERT_FALSE(infos[i].pv.empty());
    }
    EXPECT_EQ(infos.back().pv.front(), r.best);
    // The variation is playable under the full rules.
    RulesMatch match(board);
    std::vector<std::string> events;
    for (const Move& m : infos.back().pv)
        EXPECT_EQ(match.Play(m, events), "") << m.ToString();
}

// Every built-in map under no rule flag and under all of them: a short search answers a move
// the referee takes, for both sides.
TEST(StrongSearch, PlaysALegalMoveOnEveryMapUnderEveryRuleSet) {
    for (const char* map :
         {"brandubh.json", "ard_ri.json", "tablut.json", "copenhagen.json", "fetlar.json",
          "tawlbwrdd.json", "gokstad.json", "coppergate.json", "alea_evangelii.json"}) {
        // One bit for each of the six flags: 63 is 32 + 16 + 8 + 4 + 2 + 1, all set. The
        // initialiser below fills Rules by position, so it depends on the order of its fields.
        for (const int flags : {0, 63}) {
            BoardRules bm;
            bm.board =
                Serialize::LoadBoard(std::string(TAFL_SOURCE_DIR) + "/assets/maps/" + map, false);
            bm.board->rules = Rules{bool(flags & 1), bool(flags & 2),  bool(flags & 4),
                                    bool(flags & 8), bool(flags & 16), bool(flags & 32)};
            ApplyRuleFixtures(bm);
            RulesMatch match(bm.board);
            Engine engine(1);
            Limits limits;
            limits.nodes = 3000;
            // Two plies give each side one turn, the second with the first move in its history. A
            // win on the first ends the loop early.
            for (int ply = 0; ply < 2 && match.Active(); ++ply) {
                const Strong::Result r = engine.Think(*match.Board().board, match.CurrentTeam(),
                                                      Strong::PlayedMoves(match.Board()), limits);
                ASSERT_TRUE(r.found) << map;
                std::vector<std::string> events;
                EXPECT_EQ(match.Play(r.best, events), "") << map << " flags " << flags;
            }
        }
    }
}

// Threads sharing the table still answer a legal move, and still the one that wins at once.
TEST(StrongSearch, SeveralThreadsShareTheTable) {
    const BoardPtr board =
        Serialize::LoadBoard(std::string(TAFL_SOURCE_DIR) + "/assets/maps/tablut.json", false);
    Engine engine(4);
    engine.Threads(3);
    Limits limits;
    limits.depth = 4;
    const Strong::Result r = engine.Think(*board, 0, {}, limits);
    EXPECT_EQ(r.depth, 4);
    RulesMatch match(board);
    std::vector<std::string> events;
    ASSERT_EQ(match.Play(r.best, events), "") << r.best.ToString();
    const BoardPtr escape =
        DiagramBoard({"x.....x", ".......", "...t...", "K..t...", ".......", "t......", "x.....x"},
                     Flags(false, true));
    // The same engine goes on to a different board without ClearTable, so entries left from the
    // first search must not spoil the winning move.
    EXPECT_EQ(engine.Think(*escape, 1, {}, limits).best, Move(0, 3, 0, 6));
}

// Whichever thread answers, the last report is of the depth asked for and its line starts with
// the move answered.
TEST(StrongSearch, SeveralThreadsReportTheAnsweringLine) {
    const BoardPtr board =
        Serialize::LoadBoard(std::string(TAFL_SOURCE_DIR) + "/assets/maps/brandubh.json", false);
    Engine engine(4);
    engine.Threads(4);
    std::vector<Strong::Info> infos;
    engine.OnInfo([&](const Strong::Info& i) { infos.push_back(i); });
    Limits limits;
    limits.depth = 5;
    // Thread timing differs from run to run, so the check is repeated. Clearing the reports and
    // the table makes each run search from nothing.
    for (int run = 0; run < 3; ++run) {
        infos.clear();
        engine.ClearTable();
        const Strong::Result r = engine.Think(*board, 0, {}, limits);
        ASSERT_FALSE(infos.empty());
        EXPECT_EQ(r.depth, 5);
        EXPECT_EQ(infos.back().depth, 5);
        ASSERT_FALSE(infos.back().pv.empty());
        EXPECT_EQ(infos.back().pv.front(), r.best);
        // Move, depth and score must all come from the same line, even when several threads finish
        // with different ones.
        EXPECT_EQ(infos.back().score, r.score);
    }
}

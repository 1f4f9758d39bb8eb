#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ai/strong/search.h"
#include "boards/serialize.h"
#include "rules/rules_match.h"
#include "tests/ai/strong_test_rules.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;
using StrongTest::Flags;

namespace {

enum class Verdict { Open, Wins, Loses };

Verdict Of(int score) {
    if (score > Strong::kWin - Strong::kMaxPly)
        return Verdict::Wins;
    if (score < -Strong::kWin + Strong::kMaxPly)
        return Verdict::Loses;
    return Verdict::Open;
}

Strong::Result Think(const RulesMatch& match, const std::vector<Move>& history, int depth,
                     int threads) {
    Strong::Engine engine(4);
    engine.Threads(threads);
    Strong::Limits limits;
    limits.depth = depth;
    return engine.Think(*match.Board().board, match.CurrentTeam(), history, limits);
}

BoardPtr Map(const std::string& relative) {
    return Serialize::LoadBoard(std::string(TAFL_SOURCE_DIR) + "/" + relative, false);
}

struct Case {
    const char* what;
    BoardPtr (*board)();
    std::vector<Move> moves;  // played first, attackers' first
    int depth;
};

BoardPtr Brandubh() {
    return Map("assets/maps/brandubh.json");
}

// Won, lost and saved positions for the side on turn, searched deep enough for the threads to
// share nodes out. In the last three the move a short search prefers loses to a threat that
// only a deeper one sees.
std::vector<Case> Cases() {
    return {
        {"the attackers close the King's way out",
         [] {
             return DiagramBoard(
                 {"x.....x", ".......", "...t...", "K..t...", ".......", "t......", "x.....x"},
                 Flags(false, true));
         },
         {},
         5},
        {"the attackers close the King's only line",
         [] {
             return DiagramBoard(
                 {"x..Kt.x", "...t...", ".......", "......T", "..t....", ".......", "x.....x"},
                 Flags(true, true));
         },
         {},
         5},
        {"the King on four sides is taken",
         [] {
             return DiagramBoard(
                 {".......", ".......", "...t...", "..tKt..", "t......", ".......", "......."},
                 Flags(true, true));
         },
         {},
         5},
        {"a middle game lost whatever the attackers play",
         [] { return Map("bench/positions/brandubh_14.json"); },
         {},
         5},
        {"the attackers of a middle game",
         [] { return Map("bench/positions/brandubh_8.json"); },
         {},
         6},
        {"the attackers see a threat",
         Brandubh,
         {Move(3, 1, 0, 1), Move(4, 3, 4, 0), Move(1, 3, 1, 6), Move(2, 3, 2, 5), Move(5, 3, 5, 0),
          Move(2, 5, 2, 4), Move(6, 3, 4, 3), Move(2, 4, 2, 3), Move(1, 6, 1, 1), Move(3, 2, 5, 2),
          Move(3, 0, 3, 2), Move(5, 2, 5, 3)},
         6},
        {"the defenders see a threat",
         Brandubh,
         {Move(5, 3, 5, 1), Move(4, 3, 4, 4), Move(3, 5, 5, 5), Move(3, 4, 2, 4), Move(3, 6, 3, 4),
          Move(2, 4, 0, 4), Move(5, 1, 5, 4)},
         6},
        {"the attackers ahead see a threat",
         Brandubh,
         {Move(5, 3, 5, 1), Move(4, 3, 4, 4), Move(1, 3, 1, 6), Move(2, 3, 2, 6), Move(0, 3, 2, 3),
          Move(4, 4, 6, 4), Move(3, 1, 0, 1), Move(3, 2, 5, 2), Move(3, 5, 6, 5), Move(3, 3, 3, 1),
          Move(2, 3, 5, 3), Move(3, 1, 2, 1)},
         6},
    };
}

class StrongThreadsVerdict : public testing::TestWithParam<std::tuple<int, int>> {};

}  // namespace

// What one thread proves (a forced win, a forced loss, or neither), several threads prove too,
// and the move they answer keeps it: after a win the other side is lost, after an open
// position it has no forced win.
TEST_P(StrongThreadsVerdict, IsTheOneThreadsVerdict) {
    const Case c = Cases()[size_t(std::get<0>(GetParam()))];
    const int threads = std::get<1>(GetParam());
    RulesMatch match(c.board());
    std::vector<std::string> events;
    for (const Move& m : c.moves)
        ASSERT_EQ(match.Play(m, events), "") << c.what << ": " << m.ToString();
    const Strong::Result one = Think(match, c.moves, c.depth, 1);
    const Strong::Result many = Think(match, c.moves, c.depth, threads);
    ASSERT_TRUE(many.found) << c.what;
    EXPECT_EQ(Of(many.score), Of(one.score))
        << c.what << ": " << many.score << " against " << one.score;
    ASSERT_EQ(match.Play(many.best, events), "") << c.what << ": " << many.best.ToString();
    if (!match.Active() || Of(one.score) == Verdict::Loses)
        return;
    std::vector<Move> history = c.moves;
    history.push_back(many.best);
    const Verdict reply = Of(Think(match, history, c.depth - 1, 1).score);
    if (Of(one.score) == Verdict::Wins)
        EXPECT_EQ(reply, Verdict::Loses) << c.what << ": " << many.best.ToString();
    else
        EXPECT_NE(reply, Verdict::Wins) << c.what << ": " << many.best.ToString();
}

INSTANTIATE_TEST_SUITE_P(Cases, StrongThreadsVerdict,
                         testing::Combine(testing::Range(0, int(Cases().size())),
                                          testing::Values(2, 4)));

// A stop that comes while the threads are deep in a search, and a node limit, end it with a
// legal move of the last finished depth.
TEST(StrongThreads, AStopOrANodeLimitEndsTheSearchWithALegalMove) {
    const BoardPtr board = Map("assets/maps/copenhagen.json");
    for (const bool by_stop : {true, false}) {
        Strong::Engine engine(16);
        engine.Threads(4);
        std::atomic<bool> stop{false};
        std::thread stopper;
        engine.OnInfo([&](const Strong::Info& info) {
            if (by_stop && info.depth == 4)
                stopper = std::thread([&] { stop = true; });
        });
        Strong::Limits limits;
        limits.depth = 40;  // beyond what the search reaches before either ends it
        if (!by_stop)
            limits.nodes = 200000;
        const Strong::Result r = engine.Think(*board, 0, {}, limits, &stop);
        if (stopper.joinable())
            stopper.join();
        ASSERT_TRUE(r.found);
        EXPECT_GE(r.depth, by_stop ? 4 : 1);
        EXPECT_LT(r.depth, 40);
        RulesMatch match(board);
        std::vector<std::string> events;
        EXPECT_EQ(match.Play(r.best, events), "") << r.best.ToString();
    }
}

#include <gtest/gtest.h>

#include <string>

#include "ai/strong/busy_moves.h"
#include "ai/strong/helper_depths.h"
#include "ai/strong/position.h"

// A move is busy from its thread's Enter to its Leave; another key on the same slot neither
// reads as busy nor is cleared by the first one's Leave.
TEST(StrongBusyMoves, MarksTheMoveEnteredUntilItsThreadLeaves) {
    Strong::BusyMoves busy;
    const uint64_t a = Strong::BusyMoves::Key(0x1234'5678'9ABC'DEF0ull, Strong::Pack(3, 17));
    const uint64_t b = a ^ 1;  // the same slot, another position
    EXPECT_FALSE(busy.Busy(a));
    busy.Enter(a);
    EXPECT_TRUE(busy.Busy(a));
    EXPECT_FALSE(busy.Busy(b));
    busy.Enter(b);
    busy.Leave(a);
    EXPECT_TRUE(busy.Busy(b));
    busy.Leave(b);
    EXPECT_FALSE(busy.Busy(b));
    EXPECT_NE(Strong::BusyMoves::Key(1, Strong::Pack(3, 17)),
              Strong::BusyMoves::Key(1, Strong::Pack(3, 18)));
}

// The depths each of three helpers searches up to a limit of 6 and of 7, and in a timed search:
// the first helper always jumps to the limit from two short of it, the first thread skips none.
TEST(StrongHelperDepths, CountBackFromTheLimitWhateverItsParity) {
    struct Case {
        int thread;
        int limit;
        const char* searched;  // depths 1 .. 7, '+' searched, '.' skipped
    };
    const Case cases[] = {
        {0, 7, "+++++++"}, {1, 7, "+.+.+.+"}, {1, 6, ".+.+.+"},  {2, 7, ".+.+.++"},
        {2, 6, "+.+.++"},  {3, 7, ".++..++"}, {1, 0, ".+.+.+."}, {2, 0, "+.+.+.+"},
    };
    for (const Case& c : cases) {
        std::string searched;
        const int last = c.limit > 0 ? c.limit : 7;
        for (int depth = 1; depth <= last; ++depth)
            searched += Strong::HelperSkips(c.thread, depth, c.limit) ? '.' : '+';
        EXPECT_EQ(searched, c.searched) << "thread " << c.thread << ", limit " << c.limit;
    }
}

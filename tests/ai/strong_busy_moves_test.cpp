#include <gtest/gtest.h>

#include "ai/strong/busy_moves.h"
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

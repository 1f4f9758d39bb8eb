// The real binary's stop on SIGTERM: it drains, then exits 0.

#include <gtest/gtest.h>

#include "tests/net/raw_peer.h"
#include "tools/load/server_child.h"

using namespace std::chrono_literals;

namespace {

// The drain period goes to the program as text in seconds, so "0.5" means half a second.
std::vector<std::string> Args(const std::string& drain) {
    return {"--assets",        std::string(TAFL_SOURCE_DIR) + "/assets",
            "--map",           "brandubh",
            "--seed",          "7",
            "--threads",       "2",
            "--drain-seconds", drain};
}

}  // namespace

TEST(ServerSignal, SigtermLetsAMatchRunForTheDrainPeriodThenExitsCleanly) {
    ServerChild server(TAFL_SERVER_BINARY, Args("0.5"));
    RawPeer a = RawPeer::Connect(server.Port());
    RawPeer b = RawPeer::Connect(server.Port());
    for (RawPeer* p : {&a, &b}) {
        p->Send({"connect", p == &a ? "id-a" : "id-b"});
        p->Send({"enterqueue", ""});
    }
    // Each player must see "matchfound" before confirming, and pairing needs both in the queue, so
    // queueing, confirming and waiting are separate rounds over the two peers.
    for (RawPeer* p : {&a, &b}) {
        ASSERT_TRUE(p->ReadUntil("matchfound"));
        p->Send({"matchfound", "confirm"});
    }
    for (RawPeer* p : {&a, &b}) {
        ASSERT_TRUE(p->ReadUntil("opponent"));
    }
    // Neither player makes a move, so the match cannot reach its own end, and it is the
    // half-second period that lets the server stop.
    EXPECT_EQ(server.Terminate(10'000ms), 0);
    EXPECT_TRUE(server.WaitForLine("the drain period is over", 1000ms));
    EXPECT_TRUE(a.WaitClosed());
    EXPECT_TRUE(b.WaitClosed());
}

TEST(ServerSignal, SigtermWithNoMatchExitsAtOnce) {
    // The 30 s period is longer than the 10 s given to Terminate, so a server that waited it out
    // would not exit in time.
    ServerChild server(TAFL_SERVER_BINARY, Args("30"));
    RawPeer idle = RawPeer::Connect(server.Port());
    idle.Send({"connect", "id-a"});
    EXPECT_EQ(server.Terminate(10'000ms), 0) << "no match to wait for";
    EXPECT_TRUE(server.WaitForLine("every match is over", 1000ms));
    EXPECT_TRUE(idle.WaitClosed());
}

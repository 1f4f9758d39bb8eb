#include <gtest/gtest.h>

#include "net/sync_info.h"
#include "tests/server/server_harness.h"

using namespace std::chrono_literals;

namespace {

class StopTest : public ServerTest {
  protected:
    void StartDraining(ServerConfig::Millis drain) {
        ServerConfig config = FastConfig();
        config.drain = drain;
        config.grace = 5000ms;
        config.idle = 10'000ms;
        StartServer(config);
    }
};

const Message kBackToMenu{"sync", ToJson(SyncInfo{"Menu", 0, 0, ""})};

}  // namespace

// The queue hears it is over, new players are not let in, the match goes on to its end; then
// the server closes the rest and stops by itself.
TEST_F(StopTest, DrainingTellsTheQueueAndLetsTheMatchFinish) {
    StartDraining(10'000ms);
    Pair p = StartMatch("id-a", "id-b");
    RawPeer queued = Join("id-c");
    queued.Send({"enterqueue", ""});
    RawPeer idle = Join("id-d");
    idle.Send({"register", "Idle"});
    ASSERT_TRUE(idle.ReadUntil("register"));

    server_->Drain();
    EXPECT_EQ(queued.ReadUntil("sync"), kBackToMenu);
    queued.Send({"enterqueue", ""});
    EXPECT_EQ(queued.ReadUntil("sync"), kBackToMenu) << "no one is queued any more";
    EXPECT_TRUE(LogHas("stopping: no new connections"));
    EXPECT_THROW(RawPeer::Connect(port_), std::runtime_error);

    Mirror mirror;
    std::mt19937 rng(5);
    for (int i = 0; i < 2000 && mirror.Match().Active(); ++i) {
        const bool attackers = mirror.Match().CurrentTeam() == 0;
        const Tafl::Move move = mirror.AnyLegalMove(rng);
        (attackers ? p.attacker : p.defender).Send(MoveMessage(move));
        ASSERT_TRUE((attackers ? p.defender : p.attacker).ReadUntil("makemove"));
        mirror.Play(move);
    }
    ASSERT_FALSE(mirror.Match().Active());
    EXPECT_TRUE(p.attacker.ReadUntil("matchend")) << "the end is sent as always";
    EXPECT_TRUE(LogHas("every match is over"));
    for (RawPeer* peer : {&p.attacker, &p.defender, &queued, &idle}) {
        EXPECT_TRUE(peer->WaitClosed());
    }
}

// A match still going when the drain period is over ends as with lost connections: closed.
TEST_F(StopTest, TheDrainPeriodEndsTheMatchesLeft) {
    StartDraining(300ms);
    Pair p = StartMatch("id-a", "id-b");
    server_->Drain();
    EXPECT_TRUE(p.attacker.WaitClosed());
    EXPECT_TRUE(p.defender.WaitClosed());
    EXPECT_TRUE(LogHas("the drain period is over"));
}

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "net/move_json.h"
#include "tests/server/server_harness.h"

namespace {

// Random legal moves until the end or `limit`; false at the first move that did not arrive
// unchanged.
bool PlayOut(ServerTest::Pair& pair, uint32_t seed, int limit) {
    Mirror mirror;
    std::mt19937 rng(seed);
    for (int played = 0; mirror.Match().Active() && played < limit; ++played) {
        const bool attackers = mirror.Match().CurrentTeam() == 0;
        RawPeer& mover = attackers ? pair.attacker : pair.defender;
        RawPeer& other = attackers ? pair.defender : pair.attacker;
        const Tafl::Move move = mirror.AnyLegalMove(rng);
        mover.Send(MoveMessage(move));
        const auto relayed = other.ReadUntil("makemove");
        if (!relayed || MoveFromJson(relayed->value) != move) {
            return false;
        }
        mirror.Play(move);
    }
    return true;
}

}  // namespace

class ServerThreadsTest : public ServerTest {};

// The matches are played at once on several I/O threads; each relays all its moves, in order.
TEST_F(ServerThreadsTest, MatchesPlayedAtOnceOnSeveralThreadsRelayEveryMove) {
    ServerConfig config = FastConfig();
    config.threads = 4;
    config.idle = std::chrono::milliseconds(10'000);
    StartServer(config);
    constexpr int kMatches = 6;
    std::vector<Pair> pairs;
    for (int i = 0; i < kMatches; ++i) {
        pairs.push_back(StartMatch("id-a" + std::to_string(i), "id-b" + std::to_string(i)));
    }
    std::atomic<int> good{0};
    std::vector<std::thread> players;
    for (int i = 0; i < kMatches; ++i) {
        players.emplace_back([&, i] { good += PlayOut(pairs[size_t(i)], uint32_t(i + 1), 60); });
    }
    for (std::thread& t : players) {
        t.join();
    }
    EXPECT_EQ(good.load(), kMatches);
    EXPECT_GE(server_->Metrics().moves_relayed.load(), uint64_t(kMatches * 10));
}

// Players come and go on all threads while matches start and end: the lobby's records stay
// whole (the server still pairs and plays afterwards).
TEST_F(ServerThreadsTest, PlayersComingAndGoingOnSeveralThreadsLeaveTheLobbyWhole) {
    ServerConfig config = FastConfig();
    config.threads = 4;
    StartServer(config);
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c) {
        clients.emplace_back([this, c] {
            for (int round = 0; round < 15; ++round) {
                RawPeer peer = Join("churn-" + std::to_string(c) + "-" + std::to_string(round % 3));
                peer.Send({"register", "Churn" + std::to_string(c)});
                peer.Send({"enterqueue", ""});
                if (round % 2 == 0) {
                    peer.Send({"leavequeue", ""});
                }
                peer.ReadUntil("register");
            }
        });
    }
    for (std::thread& t : clients) {
        t.join();
    }
    Pair pair = StartMatch("after-a", "after-b");
    EXPECT_TRUE(PlayOut(pair, 9, 10));
}

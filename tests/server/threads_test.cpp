#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "net/move_json.h"
#include "tests/server/server_harness.h"
#include "tests/server/ws_peer.h"

namespace {

// Random legal moves until the end or `limit`; false at the first move that did not arrive
// unchanged.
template <class Attacker, class Defender>
bool PlayOut(Attacker& attacker, Defender& defender, uint32_t seed, int limit) {
    Mirror mirror;
    std::mt19937 rng(seed);
    for (int played = 0; mirror.Match().Active() && played < limit; ++played) {
        const Tafl::Move move = mirror.AnyLegalMove(rng);
        const bool attackers = mirror.Match().CurrentTeam() == 0;
        if (attackers) {
            attacker.Send(MoveMessage(move));
        } else {
            defender.Send(MoveMessage(move));
        }
        const auto relayed =
            attackers ? defender.ReadUntil("makemove") : attacker.ReadUntil("makemove");
        if (!relayed || MoveFromJson(relayed->value) != move) {
            return false;
        }
        mirror.Play(move);
    }
    return true;
}

bool PlayOut(ServerTest::Pair& pair, uint32_t seed, int limit) {
    return PlayOut(pair.attacker, pair.defender, seed, limit);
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
    EXPECT_GE(server_->Metrics().moves_relayed.Load(), uint64_t(kMatches * 10));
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

// A browser's connection on one thread, a game's on another: the same match, every move across.
TEST_F(ServerThreadsTest, AWebSocketAndATcpPlayerOnDifferentThreadsPlayWhileOthersDo) {
    ServerConfig config = FastConfig();
    config.threads = 3;
    config.ws_port = 0;
    config.idle = std::chrono::milliseconds(10'000);
    StartServer(config);
    Pair others = StartMatch("id-a", "id-b");
    auto web = WsPeer::Connect(server_->WsPort());
    web->Send({"connect", "id-web"});
    RawPeer tcp = Join("id-tcp");
    web->Send({"enterqueue", ""});
    tcp.Send({"enterqueue", ""});
    ASSERT_TRUE(web->ReadUntil("matchfound"));
    ASSERT_TRUE(tcp.ReadUntil("matchfound"));
    web->Send({"matchfound", "confirm"});
    tcp.Send({"matchfound", "confirm"});
    const auto team = web->ReadUntil("team");
    ASSERT_TRUE(team && tcp.ReadUntil("map") && web->ReadUntil("map"));

    std::thread side([&] { EXPECT_TRUE(PlayOut(others, 4, 40)); });
    const bool played = team->value == "0" ? PlayOut(*web, tcp, 8, 40) : PlayOut(tcp, *web, 8, 40);
    side.join();
    EXPECT_TRUE(played);
}

#include <gtest/gtest.h>

#include <thread>

#include "net/move_json.h"
#include "net/sync_info.h"
#include "tests/server/server_harness.h"

using namespace std::chrono_literals;

namespace {

// `count` random legal moves, each read by the opponent; false at the first that is not.
bool Play(RawPeer& attacker, RawPeer& defender, Mirror& mirror, std::mt19937& rng, int count) {
    for (int i = 0; i < count && mirror.Match().Active(); ++i) {
        const bool attackers = mirror.Match().CurrentTeam() == 0;
        const Tafl::Move move = mirror.AnyLegalMove(rng);
        (attackers ? attacker : defender).Send(MoveMessage(move));
        const auto relayed = (attackers ? defender : attacker).ReadUntil("makemove");
        if (!relayed || MoveFromJson(relayed->value) != move) {
            return false;
        }
        mirror.Play(move);
    }
    return true;
}

bool Play(ServerTest::Pair& pair, Mirror& mirror, std::mt19937& rng, int count) {
    return Play(pair.attacker, pair.defender, mirror, rng, count);
}

// Runs `body(i)` for i < count, each on a thread of its own, all at once.
template <class Body>
void AtOnce(int count, Body body) {
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&body, i] { body(i); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
}

}  // namespace

// Matches on several I/O threads whose moves race what the lobby does to them: a resignation,
// a player connecting again. Each is played from a thread of the test's own.
class ServerRaceTest : public ServerTest {
  protected:
    void SetUp() override {
        ServerConfig config = FastConfig();
        config.threads = 4;
        config.idle = 10'000ms;
        config.grace = 5000ms;
        StartServer(config);
    }

    std::vector<Pair> Matches(int count) {
        std::vector<Pair> pairs;
        for (int i = 0; i < count; ++i) {
            pairs.push_back(StartMatch("race-a" + std::to_string(i), "race-b" + std::to_string(i)));
        }
        return pairs;
    }
};

// A move followed at once by its mover's resignation: the opponent sees the move, then the
// end; the mover loses.
TEST_F(ServerRaceTest, AMoveAndTheMoversResignationArriveInOrder) {
    std::vector<Pair> pairs = Matches(6);
    AtOnce(6, [&](int i) {
        Pair& pair = pairs[size_t(i)];
        Mirror mirror;
        std::mt19937 rng(uint32_t(i + 11));
        ASSERT_TRUE(Play(pair, mirror, rng, i % 4));
        const bool attackers = mirror.Match().CurrentTeam() == 0;
        RawPeer& mover = attackers ? pair.attacker : pair.defender;
        RawPeer& other = attackers ? pair.defender : pair.attacker;
        const Tafl::Move move = mirror.AnyLegalMove(rng);
        mover.Send(MoveMessage(move));
        mover.Send({"matchend", "defeat"});
        const auto relayed = other.ReadUntil("makemove");
        ASSERT_TRUE(relayed) << i;
        EXPECT_EQ(MoveFromJson(relayed->value), move) << i;
        EXPECT_EQ(other.Read(), (Message{"matchend", "win"})) << i;
        const auto end = mover.ReadUntil("matchend");
        ASSERT_TRUE(end) << i;
        EXPECT_EQ(end->value, "defeat") << i;
    });
    EXPECT_TRUE(LogHas("resigned"));
}

// A move and the opponent's resignation sent at the same moment: whichever the match takes
// first, the resigner loses and no move reaches anyone after the end.
TEST_F(ServerRaceTest, AMoveRacingTheOpponentsResignationEndsTheMatchOnce) {
    std::vector<Pair> pairs = Matches(6);
    AtOnce(6, [&](int i) {
        Pair& pair = pairs[size_t(i)];
        Mirror mirror;
        std::mt19937 rng(uint32_t(i + 21));
        ASSERT_TRUE(Play(pair, mirror, rng, i % 3));
        const bool attackers = mirror.Match().CurrentTeam() == 0;
        RawPeer& mover = attackers ? pair.attacker : pair.defender;
        RawPeer& resigner = attackers ? pair.defender : pair.attacker;
        const Tafl::Move move = mirror.AnyLegalMove(rng);
        std::thread resign([&] { resigner.Send({"matchend", "defeat"}); });
        mover.Send(MoveMessage(move));
        resign.join();
        const auto end = mover.ReadUntil("matchend");
        ASSERT_TRUE(end) << i;
        EXPECT_EQ(end->value, "win") << i;
        auto heard = resigner.Read();
        if (heard && heard->action == "makemove") {
            EXPECT_EQ(MoveFromJson(heard->value), move) << i;
            heard = resigner.Read();
        }
        EXPECT_EQ(heard, (Message{"matchend", "defeat"})) << i;
        EXPECT_TRUE(resigner.Quiet(100ms)) << i;
    });
    const uint64_t finished = server_->Metrics().matches_finished.load();
    EXPECT_EQ(finished, 6u);
}

// A move sent while its opponent connects again: the new connection's sync shows the board
// with the move, or without it and the move follows; either way the match goes on.
TEST_F(ServerRaceTest, AMoveDuringAReconnectIsInTheSyncOrRelayedAfterIt) {
    std::vector<Pair> pairs = Matches(6);
    AtOnce(6, [&](int i) {
        Pair& pair = pairs[size_t(i)];
        Mirror mirror;
        std::mt19937 rng(uint32_t(i + 31));
        ASSERT_TRUE(Play(pair, mirror, rng, 2 * (i % 2)));  // the attackers are on turn
        const std::string before = mirror.BoardText();
        const Tafl::Move move = mirror.AnyLegalMove(rng);
        mirror.Play(move);
        pair.attacker.Send(MoveMessage(move));
        RawPeer back = Join(pair.defender_id);
        const auto sync = back.ReadUntil("sync");
        ASSERT_TRUE(sync) << i;
        const std::string board = SyncInfoFromJson(sync->value).board;
        if (board == before) {
            const auto relayed = back.ReadUntil("makemove");
            ASSERT_TRUE(relayed) << i;
            EXPECT_EQ(MoveFromJson(relayed->value), move) << i;
        } else {
            EXPECT_EQ(board, mirror.BoardText()) << i;
            EXPECT_EQ(SyncInfoFromJson(sync->value).current_team, 1) << i;
        }
        EXPECT_TRUE(Play(pair.attacker, back, mirror, rng, 3)) << i;
    });
}

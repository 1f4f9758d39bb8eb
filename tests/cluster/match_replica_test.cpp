/*
 * Drives a MatchReplica directly, without Redis or a network, beside a Mirror that plays the same
 * moves. Reset loads the stored moves; Check then puts an accepted move on top as a tentative one,
 * which Drop takes back and Confirm turns into a stored one. Refusals, sizes and boards are
 * compared with what the mirror's match leads to.
 */
#include "server/cluster/match_replica.h"

#include <random>

#include <gtest/gtest.h>

#include "net/move_json.h"
#include "net/sync_info.h"
#include "tests/server/server_harness.h"

namespace {

class MatchReplicaTest : public testing::Test {
  protected:
    MatchReplicaTest() : catalogue_(std::string(TAFL_SOURCE_DIR) + "/assets") {}
    const MapCatalogue::Entry& Map() const { return catalogue_.Find("brandubh"); }

    // `count` random legal moves, played on `mirror` too; fewer if the match ends first.
    std::vector<std::string> Moves(Mirror& mirror, int count) {
        std::vector<std::string> moves;
        for (int i = 0; i < count && mirror.Match().Active(); ++i) {
            const Tafl::Move move = mirror.AnyLegalMove(rng_);
            moves.push_back(ToJson(move));
            mirror.Play(move);
        }
        return moves;
    }

    MapCatalogue catalogue_;
    std::mt19937 rng_{5};
};

TEST_F(MatchReplicaTest, AMoveIsCheckedAsTheLobbyChecksOne) {
    Mirror mirror;
    MatchReplica replica(Map());
    std::string why;
    ASSERT_TRUE(replica.Reset(Moves(mirror, 3), why)) << why;  // the defenders are on turn
    const Tafl::Move legal = mirror.AnyLegalMove(rng_);
    struct Case {
        int team;
        std::string value;
        std::optional<Refusal> refusal;
    };
    // The accepted case has to come last: it leaves a tentative move on the replica, while the
    // refused ones leave the board as it was for the next case.
    const Case cases[] = {
        {0, ToJson(legal), Refusal::MoveOutOfTurn},
        {1, ToJson(mirror.AnIllegalMove()), Refusal::MoveIllegal},
        {1, R"({"from":{"x":1}})", Refusal::MoveMalformed},
        {1, "not json", Refusal::MoveMalformed},
        // Re-serialised: the relayed text is the server's, not the client's.
        {1, " " + ToJson(legal), std::nullopt},
    };
    for (const Case& c : cases) {
        const MatchReplica::Verdict verdict = replica.Check(c.team, c.value);
        EXPECT_EQ(verdict.refusal, c.refusal) << c.value << ": " << verdict.why;
    }
    EXPECT_TRUE(replica.Tentative());
    // Three stored moves and the tentative one, which sits at index 3 and does not count as
    // stored.
    EXPECT_EQ(replica.Size(), 4u);
    EXPECT_EQ(replica.Stored(), 3u);
    EXPECT_EQ(replica.MoveAt(3), ToJson(legal));
    EXPECT_EQ(replica.TeamAt(3), 1);
}

TEST_F(MatchReplicaTest, ATentativeMoveTakenBackLeavesTheStoredBoard) {
    Mirror mirror;
    MatchReplica replica(Map());
    std::string why;
    ASSERT_TRUE(replica.Reset(Moves(mirror, 4), why));
    const std::string before = replica.Sync(0);
    ASSERT_FALSE(replica.Check(0, ToJson(mirror.AnyLegalMove(rng_))).refusal);
    replica.Drop();
    EXPECT_FALSE(replica.Tentative());
    EXPECT_EQ(replica.Size(), 4u);
    EXPECT_EQ(replica.Sync(0), before);
    // The mirror was asked for a move but did not play it, so it still shows the board after four
    // moves.
    EXPECT_EQ(SyncInfoFromJson(before).board, mirror.BoardText());
    EXPECT_EQ(SyncInfoFromJson(before).current_team, mirror.Match().CurrentTeam());
    // Confirmed, it stays.
    ASSERT_FALSE(replica.Check(0, ToJson(mirror.AnyLegalMove(rng_))).refusal);
    replica.Confirm();
    EXPECT_EQ(replica.Stored(), 5u);
}

TEST_F(MatchReplicaTest, StoredMovesThatDoNotReplayAreNamed) {
    Mirror mirror;
    std::vector<std::string> moves = Moves(mirror, 2);
    // The third move fails and the fourth would be legal without it: Reset stops at the failure
    // and keeps two moves instead of skipping ahead.
    moves.push_back(ToJson(mirror.AnIllegalMove()));
    moves.push_back(ToJson(mirror.AnyLegalMove(rng_)));
    MatchReplica replica(Map());
    std::string why;
    EXPECT_FALSE(replica.Reset(moves, why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(replica.Size(), 2u);
    EXPECT_FALSE(replica.Add("{}", why));
    EXPECT_EQ(replica.Size(), 2u);
}

TEST_F(MatchReplicaTest, AfterTheBoardEndedTheMatchEveryMoveIsRefused) {
    Mirror mirror;
    // 2000 is only an upper bound, as Moves stops when the match ends; the assertion below makes
    // sure that it did end.
    const std::vector<std::string> moves = Moves(mirror, 2000);
    ASSERT_FALSE(mirror.Match().Active());
    MatchReplica replica(Map());
    std::string why;
    ASSERT_TRUE(replica.Reset(moves, why)) << why;
    // With both teams tried, one of them would be out of turn, so this also shows that the end of
    // the match is reported ahead of the turn.
    for (int team = 0; team < 2; ++team) {
        EXPECT_EQ(replica.Check(team, moves.front()).refusal, Refusal::MoveAfterEnd);
    }
}

}  // namespace

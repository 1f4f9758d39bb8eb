/*
 * Exercises RedisLobbyStore over a live connection to a fresh redis-server. The store's commands
 * go straight to the connection, and its refusals are collected in a vector. Writes are not
 * awaited one by one: a later Load or Run on the same connection is answered after them, so once
 * it returns, their effects and refusals can be checked. Tests provoke refusals by changing the
 * leader key or by passing a move index or match id that does not fit.
 */
#include "server/cluster/redis_lobby_store.h"

#include <gtest/gtest.h>
#include <asio/io_context.hpp>

#include "server/cluster/cluster_keys.h"
#include "tests/cluster/redis_child.h"

namespace {

// The store as the leading process "me" uses it, against a real Redis.
class RedisLobbyStoreTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!RedisChild::Installed()) {
            GTEST_SKIP() << "redis-server is not installed (scripts/deps installs it)";
        }
        redis_ = std::make_unique<RedisChild>();
        std::string error;
        connection_ = std::make_unique<RedisConnection>(io_.get_executor(),
                                                        *RedisUrl::Parse(redis_->Url(), error));
        connection_->Connect([](bool) {}, [] {});
        store_ = std::make_unique<RedisLobbyStore>(
            [this](const std::vector<std::string>& args, RedisConnection::ReplyFn done) {
                return connection_->Command(args, std::move(done));
            },
            "me", [](const std::string&) {},
            [this](const std::string& why) { refusals_.push_back(why); });
        // The store's writes are refused unless this key holds its own name, "me". Waiting for the
        // reply also brings the connection up before the test body starts.
        Run({"SET", ClusterKeys::kLeader, "me"});
    }

    // Sends `args` and runs the loop until its reply (everything sent before it is done too).
    RedisValue Run(const std::vector<std::string>& args) {
        std::optional<RedisValue> reply;
        connection_->Command(args, [&](const std::optional<RedisValue>& r) { reply = r.value(); });
        for (int i = 0; i < 300 && !reply; ++i) {
            io_.run_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(reply.has_value());
        // After a timeout the failed EXPECT is on record and the caller goes on with an empty
        // value.
        return reply.value_or(RedisValue{});
    }

    StoredLobby LoadLobby() {
        std::optional<StoredLobby> loaded;
        // Captures a local by reference, which works because the loop below normally runs the
        // callback before this function returns.
        store_->Load([&](std::optional<StoredLobby> lobby) { loaded = lobby.value(); });
        for (int i = 0; i < 300 && !loaded; ++i) {
            io_.run_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(loaded.has_value());
        return loaded.value_or(StoredLobby{});
    }
    std::vector<StoredMatch> Load() { return LoadLobby().matches; }

    static StoredMatch Sample(uint64_t id) {
        // The second alias is left empty on purpose of the round trip: it has to come back as an
        // empty entry, not vanish and shorten the list.
        return StoredMatch{id, {"attacker-id", "defender-id"}, {"Ann", ""}, {}};
    }

    std::unique_ptr<RedisChild> redis_;
    asio::io_context io_;
    // Declared after the loop and before the store, so on teardown the store goes before the
    // connection it sends through, and the connection before its io_context.
    std::unique_ptr<RedisConnection> connection_;
    std::unique_ptr<RedisLobbyStore> store_;
    std::vector<std::string> refusals_;
};

TEST_F(RedisLobbyStoreTest, AMatchReadsBackWithItsPlayersAndMovesInOrder) {
    store_->Started(Sample(7));
    store_->Moved(7, 0, "m1");
    store_->Moved(7, 1, "m2");
    store_->Started(Sample(8));
    const std::vector<StoredMatch> loaded = Load();
    ASSERT_EQ(loaded.size(), 2u);
    // The ids are kept in a Redis set, which has no order, so match 7 may come back in either
    // place.
    const StoredMatch& seven = loaded[0].id == 7 ? loaded[0] : loaded[1];
    EXPECT_EQ(seven.identities, Sample(7).identities);
    EXPECT_EQ(seven.aliases, Sample(7).aliases);
    EXPECT_EQ(seven.moves, (std::vector<std::string>{"m1", "m2"}));
    EXPECT_TRUE(refusals_.empty());
    // TTL is negative for a key without an expiry and for a missing key, so a positive value
    // proves that one is set.
    EXPECT_GT(Run({"TTL", ClusterKeys::Moves(7)}).integer, 0);  // nothing stays for ever

    store_->Ended(7);
    const std::vector<StoredMatch> left = Load();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, 8u);
    // EXISTS counts the keys it finds; 0 means that both are gone.
    EXPECT_EQ(Run({"EXISTS", ClusterKeys::Match(7), ClusterKeys::Moves(7)}).integer, 0);
}

TEST_F(RedisLobbyStoreTest, AMoveThatDoesNotFollowOnFromTheStoredOnesIsRefused) {
    store_->Started(Sample(3));
    // The number is the index the move should take, which must equal the count already stored.
    // With "m1" in place only 1 would fit, so the 0 and the 5 below are both refused.
    store_->Moved(3, 0, "m1");
    store_->Moved(3, 0, "again the first");  // somebody appended first
    store_->Moved(3, 5, "far ahead");
    store_->Moved(4, 0, "no such match");
    ASSERT_EQ(Load().at(0).moves, std::vector<std::string>{"m1"});
    EXPECT_EQ(refusals_, (std::vector<std::string>{"the moves diverged", "the moves diverged",
                                                   "no such match"}));
}

TEST_F(RedisLobbyStoreTest, AProcessThatLostTheLeadWritesNothing) {
    store_->Started(Sample(5));
    store_->Moved(5, 0, "m1");
    // From here the store still calls itself "me" but the key names another, so each write has to
    // bounce.
    Run({"SET", ClusterKeys::kLeader, "someone-else"});
    store_->Moved(5, 1, "m2");
    store_->Ended(5);
    store_->Started(Sample(6));
    const std::vector<StoredMatch> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    // Match 5 still being there shows that Ended did nothing, and its single move that "m2" was
    // not appended.
    EXPECT_EQ(loaded[0].moves, std::vector<std::string>{"m1"});
    // One refusal each for the move, the end and the start of match 6.
    EXPECT_EQ(refusals_, std::vector<std::string>(3, "not the coordinator"));
    store_->Registered("someone", "Ann");
    EXPECT_TRUE(LoadLobby().aliases.empty());
}

TEST_F(RedisLobbyStoreTest, AnAliasIsKeptUntilItsIdentityIsForgotten) {
    store_->Registered("id-1", "Ann");
    store_->Registered("id-2", "Bo");
    store_->Registered("id-1", "Anna");  // registered again: replaces
    store_->Forgot("id-2");
    store_->Forgot("id-3");  // never held one
    // id-1 keeps only its later alias, and id-2 is gone.
    const std::vector<std::pair<std::string, std::string>> expected{{"id-1", "Anna"}};
    EXPECT_EQ(LoadLobby().aliases, expected);
    // Forgetting an identity that has no alias is not a refusal.
    EXPECT_TRUE(refusals_.empty());
}

TEST_F(RedisLobbyStoreTest, PublishingAgainReplacesWhatTheStoreHeld) {
    store_->Started(Sample(9));
    store_->Moved(9, 0, "stale");
    StoredMatch again = Sample(9);
    again.moves = {"m1", "m2", "m3"};
    // Publishing has to drop the stored "stale" move; appending to it would read back four moves
    // instead of three.
    store_->Publish(again);
    Run({"SADD", ClusterKeys::kMatches, "10"});  // an id whose match expired
    const std::vector<StoredMatch> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].moves, again.moves);
    // Loading not only skips the id without a match but also takes it out of the set.
    EXPECT_EQ(Run({"SISMEMBER", ClusterKeys::kMatches, "10"}).integer, 0);
}

}  // namespace

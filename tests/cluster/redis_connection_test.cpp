/*
 * Drives RedisConnection against a real redis-server that each test gets afresh. The event loop
 * runs only when a test calls run_for, so callbacks fire on the test's own thread and may write to
 * its locals without locks. The tests queue commands or subscriptions, turn the loop in 10 ms
 * slices until a flag or count shows that the answers came, and then check them.
 */
#include "server/cluster/redis_connection.h"

#include <gtest/gtest.h>
#include <map>

#include <asio/io_context.hpp>

#include "tests/cluster/redis_child.h"

namespace {

class RedisConnectionTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!RedisChild::Installed()) {
            // A skip in SetUp keeps the test body from running, so the bodies can use redis_
            // without a null check.
            GTEST_SKIP() << "redis-server is not installed (scripts/deps installs it)";
        }
        redis_ = std::make_unique<RedisChild>();
    }

    RedisUrl Url(int database = 0) const {
        std::string error;
        // Reads redis_, so it has to be called while the server object exists. The child's URL
        // names database 0; the argument overrides it.
        RedisUrl url = *RedisUrl::Parse(redis_->Url(), error);
        url.database = database;
        return url;
    }

    // Runs the loop until `done` or a few seconds passed.
    void RunUntil(const bool& done) {
        // `done` is a reference, so a callback that sets it ends the loop. 300 slices of 10 ms
        // bound the wait to about 3 s.
        for (int i = 0; i < 300 && !done; ++i) {
            io_.run_for(std::chrono::milliseconds(10));
        }
    }

    std::unique_ptr<RedisChild> redis_;
    asio::io_context io_;
};

TEST_F(RedisConnectionTest, RepliesComeBackInOrderOnTheLoopAndInTheSelectedDatabase) {
    RedisConnection redis(io_.get_executor(), Url(3));
    bool ready = false, done = false;
    redis.Connect([&](bool ok) { ready = ok; }, [] {});
    std::vector<RedisValue> replies;
    const auto keep = [&](const std::optional<RedisValue>& reply) {
        ASSERT_TRUE(reply.has_value());
        replies.push_back(*reply);
    };
    // The loop has not run since Connect, so these commands are accepted before the connection is
    // up and have to wait for it. DEL comes first so that the list starts empty.
    ASSERT_TRUE(redis.Command({"DEL", "tafl:test"}, keep));
    // The length is given because a plain C string would end at the zero byte.
    ASSERT_TRUE(redis.Command({"RPUSH", "tafl:test", "a", std::string("b\0c", 3)}, keep));
    ASSERT_TRUE(redis.Command({"LRANGE", "tafl:test", "0", "-1"}, keep));
    ASSERT_TRUE(redis.Command({"INCRBY"}, keep));  // wrong arity: an error reply
    ASSERT_TRUE(redis.Command({"CLIENT", "INFO"}, [&](const std::optional<RedisValue>& reply) {
        keep(reply);
        // Set by the last command alone: with replies in order, the other four are in by then.
        done = true;
    }));
    RunUntil(done);
    ASSERT_TRUE(ready);
    ASSERT_EQ(replies.size(), 5u);
    // RPUSH replies with the new length of the list.
    EXPECT_EQ(replies[1].integer, 2);
    ASSERT_EQ(replies[2].items.size(), 2u);
    EXPECT_EQ(replies[2].items[1].text, std::string("b\0c", 3));  // binary safe
    EXPECT_TRUE(replies[3].IsError());
    EXPECT_NE(replies[4].text.find("db=3"), std::string::npos) << replies[4].text;
}

TEST_F(RedisConnectionTest, OnlyTheRightPasswordMakesItReady) {
    // Takes the place of the server without a password from SetUp; Url() below then yields the new
    // one's port.
    redis_ = std::make_unique<RedisChild>("right-one");
    // An entry appears only when that password's callback has run, so the size counts the attempts
    // that were answered, whichever way they went.
    std::map<std::string, std::optional<bool>> ready;
    std::vector<std::unique_ptr<RedisConnection>> connections;
    for (const char* password : {"right-one", "wrong-one", ""}) {
        RedisUrl url = Url(1);
        url.password = password;
        connections.push_back(std::make_unique<RedisConnection>(io_.get_executor(), url));
        connections.back()->Connect([&ready, password](bool ok) { ready[password] = ok; }, [] {});
    }
    for (int i = 0; i < 300 && ready.size() < 3; ++i) {
        io_.run_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(ready.size(), 3u);
    EXPECT_TRUE(*ready["right-one"]);
    EXPECT_FALSE(*ready["wrong-one"]);
    EXPECT_FALSE(*ready[""]);
    EXPECT_NE(connections[1]->Error().find("WRONGPASS"), std::string::npos)
        << connections[1]->Error();
    EXPECT_NE(connections[2]->Error().find("NOAUTH"), std::string::npos) << connections[2]->Error();
}

TEST_F(RedisConnectionTest, NoServerIsNotReady) {
    // Taken first, because Url() needs the server object that the next line destroys.
    const RedisUrl url = Url();
    redis_.reset();  // nothing listens there now
    RedisConnection absent(io_.get_executor(), url);
    std::optional<bool> ready;
    absent.Connect([&](bool ok) { ready = ok; }, [] {});
    for (int i = 0; i < 300 && !ready; ++i) {
        io_.run_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(ready.has_value());
    EXPECT_FALSE(*ready);
    EXPECT_FALSE(absent.Error().empty());
    EXPECT_FALSE(absent.Command({"PING"}));
}

TEST_F(RedisConnectionTest, ALostServerFailsWhatIsPendingThenSaysSoOnce) {
    RedisConnection redis(io_.get_executor(), Url());
    bool ready = false;
    int lost = 0;
    redis.Connect([&](bool ok) { ready = ok; }, [&] { ++lost; });
    RunUntil(ready);
    ASSERT_TRUE(ready);
    // The outer optional tells whether the callback ran, the inner one whether it was given a
    // reply. A lost connection has to leave the outer one set and the inner one empty.
    std::optional<std::optional<RedisValue>> pending;
    // Nothing pushes to this key, so BLPOP blocks for its 5 s and is still unanswered when the
    // server dies 50 ms later.
    ASSERT_TRUE(redis.Command({"BLPOP", "tafl:never", "5"},
                              [&](const std::optional<RedisValue>& reply) { pending = reply; }));
    io_.run_for(std::chrono::milliseconds(50));
    redis_.reset();  // killed
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
        io_.run_for(std::chrono::milliseconds(10));
        gone = lost > 0;
    }
    // Time for a second loss report to arrive, which would make the count 2.
    io_.run_for(std::chrono::milliseconds(50));
    EXPECT_EQ(lost, 1);
    ASSERT_TRUE(pending.has_value());
    EXPECT_FALSE(pending->has_value());
    EXPECT_FALSE(redis.Connected());
    EXPECT_FALSE(redis.Command({"PING"}));
}

TEST_F(RedisConnectionTest, ASubscriberHearsWhatIsPublishedOnItsChannels) {
    RedisConnection subscriber(io_.get_executor(), Url());
    RedisConnection publisher(io_.get_executor(), Url());
    subscriber.Connect([](bool) {}, [] {});
    publisher.Connect([](bool) {}, [] {});
    std::vector<std::pair<std::string, std::string>> heard;
    bool subscribed = false;
    const auto on_message = [&](const std::string& channel, const std::string& payload) {
        heard.emplace_back(channel, payload);
    };
    subscriber.Subscribe("tafl:one", on_message);
    // Only the second subscription reports back; the test counts on the first, asked for earlier,
    // being in force by then.
    subscriber.Subscribe("tafl:two", on_message, [&] { subscribed = true; });
    RunUntil(subscribed);
    ASSERT_TRUE(subscribed);
    // The channel nobody subscribed to goes in the middle, so a message leaking from it would show
    // up between the two expected ones.
    for (const char* channel : {"tafl:two", "tafl:other", "tafl:one"}) {
        publisher.Command({"PUBLISH", channel, std::string("to ") + channel});
    }
    bool both = false;
    for (int i = 0; i < 300 && !both; ++i) {
        io_.run_for(std::chrono::milliseconds(10));
        both = heard.size() >= 2;
    }
    // Two messages end the wait above; this leaves room for a stray third.
    io_.run_for(std::chrono::milliseconds(50));
    const std::vector<std::pair<std::string, std::string>> expected{{"tafl:two", "to tafl:two"},
                                                                    {"tafl:one", "to tafl:one"}};
    EXPECT_EQ(heard, expected);
}

}  // namespace

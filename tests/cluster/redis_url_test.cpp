/*
 * Checks RedisUrl::Parse against tables of good and bad texts, and that the form meant for logs
 * has no password. A refused text yields an empty optional and a message in `error`, of which the
 * tests match only a fragment, so the wording around it may change.
 */
#include "server/cluster/redis_url.h"

#include <gtest/gtest.h>

namespace {

// `text` goes in and the other fields are what must come out; a URL without a port expects 6379,
// one without a database expects 0.
struct GoodUrl {
    const char* text;
    const char* host;
    uint16_t port;
    const char* password;
    int database;
};

TEST(RedisUrl, ReadsHostPortPasswordAndDatabase) {
    // In the last case the first colon ends the user name and the last @ ends the password, so
    // "user:p@ss:w@host" gives "p@ss:w" and "host".
    const GoodUrl cases[] = {
        {"redis://127.0.0.1:6379/0", "127.0.0.1", 6379, "", 0},
        {"redis://localhost", "localhost", 6379, "", 0},
        {"redis://cache.internal:7001/", "cache.internal", 7001, "", 0},
        {"redis://:s3cret@10.0.0.1:7000/3", "10.0.0.1", 7000, "s3cret", 3},
        {"redis://user:p@ss:w@host/2", "host", 6379, "p@ss:w", 2},
    };
    for (const GoodUrl& c : cases) {
        std::string error;
        const std::optional<RedisUrl> url = RedisUrl::Parse(c.text, error);
        ASSERT_TRUE(url.has_value()) << c.text << ": " << error;
        EXPECT_EQ(url->host, c.host) << c.text;
        EXPECT_EQ(url->port, c.port) << c.text;
        EXPECT_EQ(url->password, c.password) << c.text;
        EXPECT_EQ(url->database, c.database) << c.text;
    }
}

TEST(RedisUrl, RefusesWhatIsNotOneNamingTheFault) {
    // Each text is paired with a fragment its error must contain. 65536 is one past the largest
    // 16-bit port, and "63a9" must fail rather than be read as 63.
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:6379", "redis://"},
        {"127.0.0.1:6379", "redis://"},
        {"redis://", "no host"},
        {"redis://:pw@:6379", "no host"},
        {"redis://host:0", "port"},
        {"redis://host:65536", "port"},
        {"redis://host:63a9", "port"},
        {"redis://host:", "port"},
        {"redis://host/one", "database"},
        {"redis://host/-1", "database"},
    };
    for (const auto& [text, fault] : cases) {
        std::string error;
        EXPECT_FALSE(RedisUrl::Parse(text, error).has_value()) << text;
        EXPECT_NE(error.find(fault), std::string::npos) << text << ": " << error;
    }
}

TEST(RedisUrl, TheLoggedFormLeavesThePasswordOut) {
    std::string error;
    const std::optional<RedisUrl> url = RedisUrl::Parse("redis://:hunter2@db:6380/1", error);
    ASSERT_TRUE(url.has_value());
    // The colon and the @ around the password go with it.
    EXPECT_EQ(url->Redacted(), "redis://db:6380/1");
}

}  // namespace

/*
 * Runs the client against a raw listener on the loopback address and checks what crosses the wire,
 * in what order, and what the link status reports. RawListener plays the server; each Accept
 * yields one peer, and the connection closes when that peer goes out of scope. The tests poll for
 * results: Drain collects messages and WaitLink watches the status, both up to a deadline, so a
 * missing result fails a test rather than hanging it. Tests that need a reconnect pass a policy
 * with short pauses.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "net/client.h"
#include "net/message_encoder.h"
#include "tests/net/raw_peer.h"

namespace {

using namespace std::chrono_literals;

// Collects the client's log lines under a lock, since they can come from another thread than the
// test's. The function returned by Fn keeps a pointer to this object, so a Log must outlive its
// client; declaring it first ensures that.
struct Log {
    std::mutex lock;
    std::vector<std::string> lines;
    Client::LogFn Fn() {
        return [this](const std::string& line) {
            std::lock_guard g(lock);
            lines.push_back(line);
        };
    }
};

// Polls the way the game's main thread does, until `count` messages were taken or `wait` passed.
std::vector<Message> Drain(Client& client, size_t count,
                           std::chrono::milliseconds wait = std::chrono::milliseconds(3000)) {
    // The inner loop takes whatever is ready, so the result can hold more than `count` messages,
    // and after a timeout fewer. Nothing is asserted here: callers have to check the size
    // themselves.
    std::vector<Message> got;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        while (std::optional<Message> m = client.Next()) {
            got.push_back(std::move(*m));
        }
        std::this_thread::sleep_for(5ms);
    }
    return got;
}

// Retries every 50 ms at first, then every 200 ms; an attempt gets a second.
constexpr RetryPolicy kQuick{50ms, 200ms, 1000ms};

// Waits until `done` holds for the client's link status, or `wait` passed.
bool WaitLink(Client& client, const std::function<bool(const LinkStatus&)>& done,
              std::chrono::milliseconds wait = 3000ms) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The condition is tried before the deadline, so a status that already fits succeeds at once.
    // A state that comes and goes within the 5 ms between two looks can be missed; wait for
    // something that lasts, such as a count.
    while (!done(client.Status())) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The number is read while the probe still holds the port, and the port is released on return. A
// connect to it is then refused until a test opens its own listener there.
uint16_t PortWithNoListener() {
    RawListener probe;  // free a moment ago, nobody listens now
    return probe.Port();
}

TEST(NetClient, SendsMadeBeforeTheConnectCompletesGoOutFirstAndInOrder) {
    RawListener server;
    Log log;
    Client client("127.0.0.1", server.Port(), log.Fn());
    client.Connect();
    // These three are sent without waiting for the connection, so the client has to hold them and
    // keep their order. The name has two-byte letters, which must arrive unchanged.
    client.Send({"connect", "id-1"});
    client.Send({"register", "Þór"});
    client.Send({"enterqueue", ""});

    std::optional<RawPeer> peer = server.Accept();
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->Read(), (Message{"connect", "id-1"}));
    EXPECT_EQ(peer->Read(), (Message{"register", "Þór"}));
    EXPECT_EQ(peer->Read(), (Message{"enterqueue", ""}));
    // Closed before the log is looked at, because log.lines is read below without its lock.
    client.Close();
    EXPECT_TRUE(peer->WaitClosed());
    EXPECT_EQ(log.lines.front(), "Connecting..");
}

TEST(NetClient, QueuesEveryMessageOfAChunkInOrderAndLargeFramesOnce) {
    RawListener server;
    Client client("127.0.0.1", server.Port(), [](const std::string&) {});
    EXPECT_FALSE(client.MessageReady());
    EXPECT_FALSE(client.Next());
    client.Connect();
    std::optional<RawPeer> peer = server.Accept();
    ASSERT_TRUE(peer);

    const std::string big(5000, 'b');  // several 1024-byte receives
    const MessageEncoder encoder;
    std::vector<uint8_t> chunk;
    for (const Message& m : {Message{"matchfound", ""}, Message{"team", "0"}, Message{"sync", big},
                             Message{"waitmove", ""}}) {
        const auto frame = encoder.Encode(m);
        chunk.insert(chunk.end(), frame.begin(), frame.end());
    }
    // Four frames go out in one write, so the ends of the client's receives do not fall on the
    // ends of frames: it has to split one receive into several messages and join several into one.
    ASSERT_TRUE(peer->SendBytes(chunk));
    const std::vector<Message> got = Drain(client, 4);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].action, "matchfound");
    EXPECT_EQ(got[1], (Message{"team", "0"}));
    EXPECT_EQ(got[2], (Message{"sync", big}));
    EXPECT_EQ(got[3].action, "waitmove");
    // With four messages taken nothing may be left, or the large frame would have been queued more
    // than once.
    EXPECT_FALSE(client.MessageReady());
}

TEST(NetClient, MessagesBeforeTheServerClosesAreStillHandedOver) {
    RawListener server;
    Client client("127.0.0.1", server.Port(), [](const std::string&) {});
    client.Connect();
    {
        std::optional<RawPeer> peer = server.Accept();
        ASSERT_TRUE(peer);
        peer->Send({"team", "1"});
        peer->Send({"matchend", "win"});
    }  // closed here
    // Read only after the peer has gone: closing the connection must not discard messages already
    // received.
    const std::vector<Message> got = Drain(client, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], (Message{"matchend", "win"}));
    client.Send({"confirm", ""});  // fails in its completion, quietly
    // Gives the failed send time to finish, so that a message wrongly queued by it would be seen.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(client.MessageReady());
}

TEST(NetClient, ABadFrameEndsTheConnectionButKeepsWhatCameBefore) {
    RawListener server;
    Client client(
        "127.0.0.1", server.Port(), [](const std::string&) {}, kQuick);
    client.Connect();
    std::optional<RawPeer> peer = server.Accept();
    ASSERT_TRUE(peer);
    peer->Send({"team", "1"});
    // Taken before the bad bytes are sent. Were both to arrive in one chunk, the decoder would
    // throw for the whole chunk and this good message would be lost with it.
    ASSERT_TRUE(Drain(client, 1).size() == 1);
    peer->SendBytes({0xF0, 0x00, '{'});  // a 60 KiB header length
    peer->Send({"team", "0"});
    EXPECT_TRUE(peer->WaitClosed());
    // The good frame sent behind the bad header must not come out. Success here means waiting the
    // full 300 ms, during which the client already tries to connect again.
    EXPECT_TRUE(Drain(client, 1, 300ms).empty());
    // The next connection starts a fresh stream: no half frame of the old one is kept.
    std::optional<RawPeer> again = server.Accept();
    ASSERT_TRUE(again);
    again->Send({"team", "0"});
    EXPECT_EQ(Drain(client, 1), (std::vector<Message>{{"team", "0"}}));
}

TEST(NetClient, RetryPausesDoubleFromTheFirstUpToTheCap) {
    // The pause is 1000 ms doubled for each failure after the first: the fifth gives 16000, the
    // sixth would give 32000 and is cut to 30000. The row with 60 failures guards against
    // overflow, as 1000 times 2^59 does not fit in 64 bits. kQuick goes 50, 100, 200 and meets its
    // cap on the third.
    const RetryPolicy standard;
    const std::vector<std::pair<int, long>> table = {
        {1, 1000}, {2, 2000}, {3, 4000}, {4, 8000}, {5, 16000}, {6, 30000}, {7, 30000}, {60, 30000},
    };
    for (const auto& [failures, ms] : table) {
        EXPECT_EQ(standard.Delay(failures).count(), ms) << failures << " failures";
    }
    EXPECT_EQ(kQuick.Delay(3).count(), 200);
    EXPECT_EQ(kQuick.Delay(1000).count(), 200);
}

TEST(NetClient, ARefusedConnectIsTriedAgainUntilAServerListensAndOpensWithTheGreeting) {
    const uint16_t port = PortWithNoListener();
    Client client(
        "127.0.0.1", port, [](const std::string&) {}, kQuick);
    // Set before Connect, so that the first connection to succeed already opens with it.
    client.Greet({"connect", "id-1"});
    client.Connect();
    // At least three, not exactly three, as the count may move on between two looks.
    ASSERT_TRUE(WaitLink(client, [](const LinkStatus& s) { return s.failures >= 3; }));
    const LinkStatus down = client.Status();
    EXPECT_EQ(down.connections, 0u);
    EXPECT_NE(down.state, LinkStatus::State::Connected);

    RawListener server(port);
    std::optional<RawPeer> peer = server.Accept();
    ASSERT_TRUE(peer) << "a later attempt finds the server";
    EXPECT_EQ(peer->Read(), (Message{"connect", "id-1"}));
    ASSERT_TRUE(WaitLink(client, [](const LinkStatus& s) { return s.Up(); }));
    // Success sets the failures back to zero, while connections counts the links made so far.
    EXPECT_EQ(client.Status().failures, 0);
    EXPECT_EQ(client.Status().connections, 1u);
    client.Send({"enterqueue", ""});
    EXPECT_EQ(peer->Read(), (Message{"enterqueue", ""}));
}

TEST(NetClient, ALostConnectionIsMadeAgainAndEachOpensWithTheGreetingAlone) {
    RawListener server;
    Client client(
        "127.0.0.1", server.Port(), [](const std::string&) {}, kQuick);
    client.Greet({"connect", "id-1"});
    client.Connect();
    client.Send({"enterqueue", ""});
    {
        std::optional<RawPeer> first = server.Accept();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->Read(), (Message{"connect", "id-1"}));
        EXPECT_EQ(first->Read(), (Message{"enterqueue", ""}));
        first->Send({"team", "1"});
        // Receiving this message shows that the first connection worked in both directions before
        // it is dropped.
        ASSERT_EQ(Drain(client, 1).size(), 1u);
    }  // the server drops it
    std::optional<RawPeer> second = server.Accept();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Read(), (Message{"connect", "id-1"}));
    EXPECT_TRUE(second->Quiet()) << "what went out on the old connection is not sent again";
    // The server accepting does not prove that the client has counted the new link, so the status
    // is awaited before the next send.
    ASSERT_TRUE(WaitLink(client, [](const LinkStatus& s) { return s.connections == 2; }));
    client.Send({"leavequeue", ""});
    EXPECT_EQ(second->Read(), (Message{"leavequeue", ""}));
}

TEST(NetClient, AConnectThatIsNeverAnsweredIsGivenUpAfterItsTimeout) {
    RawListener server(0, 0);
    // Nobody calls Accept in this test. With the queue taken by this peer the client's attempts
    // get neither an answer nor a refusal, and only the 200 ms timeout can end them.
    RawPeer parked = RawPeer::Connect(server.Port());  // fills the listener's queue
    Client client("127.0.0.1", server.Port(), [](const std::string&) {}, {50ms, 50ms, 200ms});
    client.Connect();
    // Two failures show that a timed-out attempt is retried: about 200 + 50 + 200 ms.
    ASSERT_TRUE(WaitLink(client, [](const LinkStatus& s) { return s.failures >= 2; }));
    EXPECT_EQ(client.Status().connections, 0u);
    client.Close();
    EXPECT_EQ(client.Status().state, LinkStatus::State::Stopped);
}

TEST(NetClient, RetryNowMakesTheWaitingAttemptAtOnce) {
    const uint16_t port = PortWithNoListener();
    // With pauses of a minute, a new attempt within the 3 second waits below can only come from
    // RetryNow.
    Client client("127.0.0.1", port, [](const std::string&) {}, {60000ms, 60000ms, 1000ms});
    client.Connect();
    ASSERT_TRUE(WaitLink(
        client, [](const LinkStatus& s) { return s.state == LinkStatus::State::Waiting; }));
    // The pause is 60 seconds, less the moment it took to notice the state.
    EXPECT_GE(client.Status().SecondsToRetry(), 59);
    client.RetryNow();  // still nobody there: one more failure, a longer wait
    ASSERT_TRUE(WaitLink(client, [](const LinkStatus& s) { return s.failures == 2; }));
    RawListener server(port);
    client.RetryNow();
    std::optional<RawPeer> peer = server.Accept(3000ms);
    EXPECT_TRUE(peer) << "long before the minute is up";
    EXPECT_TRUE(WaitLink(client, [](const LinkStatus& s) { return s.connections == 1; }));
}

TEST(NetClient, RefusedOrUnparsableServerNeverDisturbsTheCaller) {
    uint16_t dead_port;
    {
        RawListener gone;
        dead_port = gone.Port();
    }
    // One address is refused, one cannot be parsed and one is IPv6. In each case the calls must
    // simply return, including a second Close and a Send after it.
    for (const char* address : {"127.0.0.1", "not an address", "::1"}) {
        Log log;
        Client client(address, dead_port, log.Fn());
        client.Connect();
        client.Send({"connect", "id"});
        client.Send({"enterqueue", ""});
        std::this_thread::sleep_for(20ms);
        client.Send({"leavequeue", ""});
        EXPECT_FALSE(client.MessageReady());
        client.Close();
        client.Close();
        client.Send({"confirm", ""});
    }
}

TEST(NetClient, CloseWithoutConnectJoinsCleanly) {
    Client client;
    EXPECT_EQ(client.Status().state, LinkStatus::State::Idle);
    client.Close();
}

TEST(NetClient, AnAddressThatIsNoIpv4AddressStopsWithoutRetrying) {
    Client client(
        "not an address", 8080, [](const std::string&) {}, kQuick);
    client.Connect();
    ASSERT_TRUE(WaitLink(
        client, [](const LinkStatus& s) { return s.state == LinkStatus::State::Stopped; }));
    // Longer than kQuick's first pause of 50 ms, so a retry would have had time to show. The
    // failure count stays at 0, because a bad address is not treated as a failed attempt.
    std::this_thread::sleep_for(120ms);
    EXPECT_EQ(client.Status().state, LinkStatus::State::Stopped);
    EXPECT_EQ(client.Status().failures, 0);
}

}  // namespace

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "net/client.h"
#include "net/message_encoder.h"
#include "tests/net/raw_peer.h"

namespace {

using namespace std::chrono_literals;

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

TEST(NetClient, SendsMadeBeforeTheConnectCompletesGoOutFirstAndInOrder) {
    RawListener server;
    Log log;
    Client client("127.0.0.1", server.Port(), log.Fn());
    client.Connect();
    client.Send({"connect", "id-1"});
    client.Send({"register", "Þór"});
    client.Send({"enterqueue", ""});

    std::optional<RawPeer> peer = server.Accept();
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->Read(), (Message{"connect", "id-1"}));
    EXPECT_EQ(peer->Read(), (Message{"register", "Þór"}));
    EXPECT_EQ(peer->Read(), (Message{"enterqueue", ""}));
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
    ASSERT_TRUE(peer->SendBytes(chunk));
    const std::vector<Message> got = Drain(client, 4);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].action, "matchfound");
    EXPECT_EQ(got[1], (Message{"team", "0"}));
    EXPECT_EQ(got[2], (Message{"sync", big}));
    EXPECT_EQ(got[3].action, "waitmove");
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
    const std::vector<Message> got = Drain(client, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], (Message{"matchend", "win"}));
    client.Send({"confirm", ""});  // fails in its completion, quietly
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(client.MessageReady());
}

TEST(NetClient, ABadFrameStopsReceivingButKeepsWhatCameBefore) {
    RawListener server;
    Client client("127.0.0.1", server.Port(), [](const std::string&) {});
    client.Connect();
    std::optional<RawPeer> peer = server.Accept();
    ASSERT_TRUE(peer);
    peer->Send({"team", "1"});
    ASSERT_TRUE(Drain(client, 1).size() == 1);
    peer->SendBytes({0xF0, 0x00, '{'});  // a 60 KiB header length
    peer->Send({"team", "0"});
    EXPECT_TRUE(Drain(client, 1, 300ms).empty());
}

TEST(NetClient, RefusedOrUnparsableServerNeverDisturbsTheCaller) {
    uint16_t dead_port;
    {
        RawListener gone;
        dead_port = gone.Port();
    }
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
    client.Close();
}

}  // namespace

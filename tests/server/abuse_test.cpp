// Abuse of the real tafl-server binary, run as a child process on loopback with small limits
// given on its command line. Attackers and honest players use different 127.x.y.z addresses,
// because the server counts connections and new players per address.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "net/compression.h"
#include "net/message_encoder.h"
#include "tests/net/raw_peer.h"
#include "tools/load/server_child.h"

using namespace std::chrono_literals;

namespace {

class ServerAbuse : public testing::Test {
  protected:
    // `open_files` > 0: the child's descriptor limit.
    void Start(std::vector<std::string> args, long open_files = 0) {
        // One thread: its descriptors are what the small limits below are counted against.
        args.insert(args.end(), {"--assets", std::string(TAFL_SOURCE_DIR) + "/assets", "--map",
                                 "brandubh", "--seed", "7", "--threads", "1"});
        server_ = std::make_unique<ServerChild>(TAFL_SERVER_BINARY,
                                                ServerChild::Options{args, open_files});
    }
    uint16_t Port() const { return server_->Port(); }

    RawPeer Join(const std::string& identity, const std::string& from = "127.0.0.1") {
        RawPeer peer = RawPeer::ConnectFrom(from, Port());
        peer.Send({"connect", identity});
        return peer;
    }
    // The register round trip: the reply, or "" when none came.
    static std::string Register(RawPeer& peer, const std::string& alias) {
        peer.Send({"register", alias});
        const auto reply = peer.ReadUntil("register");
        return reply ? reply->value : "";
    }
    bool Logged(const std::string& fragment) { return server_->WaitForLine(fragment, 3000ms); }
    // Leaves after the server has logged the close, so the order of departures is the server's.
    void Leave(RawPeer& peer, const std::string& close_line = "closed by the client") {
        const size_t before = server_->CountLines(close_line);
        peer.Shutdown();
        for (int i = 0; i < 300 && server_->CountLines(close_line) == before; ++i) {
            std::this_thread::sleep_for(10ms);
        }
    }

    std::unique_ptr<ServerChild> server_;
};

// How many of `peers` the server closed: waits until `expected` are, or 3 s passed, then gives
// the others a moment more to show that they stay.
size_t CountClosed(std::vector<RawPeer>& peers, size_t expected) {
    std::vector<bool> closed(peers.size(), false);
    size_t count = 0;
    const auto deadline = std::chrono::steady_clock::now() + 3000ms;
    while (count < expected && std::chrono::steady_clock::now() < deadline) {
        for (size_t i = 0; i < peers.size(); ++i) {
            if (!closed[i] && peers[i].WaitClosed(1ms)) {
                closed[i] = true;
                ++count;
            }
        }
    }
    for (size_t i = 0; i < peers.size(); ++i) {
        count += !closed[i] && peers[i].WaitClosed(50ms);
    }
    return count;
}

std::vector<uint8_t> HeaderOnly(long content_length) {
    const std::vector<uint8_t> frame =
        MessageEncoder().Encode({"connect", std::string(size_t(content_length) - 31, 'x')});
    const size_t header = size_t(frame[0]) << 8 | frame[1];
    return {frame.begin(), frame.begin() + long(2 + header)};
}

TEST_F(ServerAbuse, TheFirstFrameMustBeASmallConnectAndComeSoon) {
    Start({"--idle", "60", "--connect-wait", "0.5"});
    RawPeer honest = Join("honest");
    struct Case {
        const char* name;
        std::vector<uint8_t> first;
    };
    const std::vector<Case> table = {
        {"a header announcing 100 KB", HeaderOnly(100'000)},
        {"a header announcing 600 bytes", HeaderOnly(600)},
        {"nothing at all", {}},
    };
    for (const Case& c : table) {
        RawPeer peer = RawPeer::ConnectFrom("127.0.0.2", Port());
        peer.SendBytes(c.first);
        EXPECT_TRUE(peer.WaitClosed(3000ms)) << c.name;
    }
    EXPECT_TRUE(Logged("no connect within 500 ms"));
    EXPECT_EQ(Register(honest, "Honest"), "confirm");
}

// A client's map is of no use to the server: bombs and broken ones are ignored, not inflated.
TEST_F(ServerAbuse, MapsFromClientsAreNeverInflated) {
    Start({});
    RawPeer bomber = Join("bomber");
    const std::vector<std::string> maps = {
        Compression::Compress(std::string(16 << 20, '\0')),  // 16 MiB, four times the cap
        Compression::Compress(std::string((4 << 20) - 4096, '\0')),
        "not base64!",
    };
    for (const std::string& map : maps) {
        bomber.Send({"map", map});
        EXPECT_EQ(Register(bomber, "Bomber"), "confirm") << map.size();
    }
    EXPECT_TRUE(Logged("ignored action \"map\""));
}

TEST_F(ServerAbuse, AConnectionOverTheByteRateIsClosed) {
    Start({"--max-bytes-per-second", "4096"});
    RawPeer honest = Join("honest");
    RawPeer flooder = Join("flooder");
    EXPECT_EQ(Register(flooder, "Flooder"), "confirm") << "a burst within the rate passes";
    std::vector<uint8_t> burst;
    for (int i = 0; i < 6; ++i) {
        const auto frame = MessageEncoder().Encode({"register", std::string(900, 'f')});
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    flooder.SendBytes(burst);
    EXPECT_TRUE(flooder.WaitClosed());
    EXPECT_TRUE(Logged("more than 4096 bytes per second"));
    EXPECT_EQ(Register(honest, "Honest"), "confirm");
}

TEST_F(ServerAbuse, AFullTableForgetsTheLeastRecentlySeenIdlePlayer) {
    Start({"--max-players", "3"});
    for (const char* name : {"one", "two", "three"}) {
        RawPeer peer = Join(std::string("id-") + name);
        ASSERT_EQ(Register(peer, name), "confirm");
        Leave(peer);
    }
    RawPeer four = Join("id-four");
    ASSERT_EQ(Register(four, "four"), "confirm") << "id-one made room";
    EXPECT_EQ(Register(four, "two"), "Alias is taken") << "id-two is still remembered";
    EXPECT_EQ(Register(four, "one"), "confirm") << "id-one went with its alias";

    RawPeer two = Join("id-two");  // back, not new: the table stays at three
    EXPECT_EQ(Register(two, "two"), "confirm");
    RawPeer five = Join("id-five");
    EXPECT_EQ(Register(five, "five"), "confirm") << "id-three made room";
    RawPeer six = Join("id-six");
    EXPECT_TRUE(six.WaitClosed()) << "everyone left is connected";
    EXPECT_TRUE(Logged("too many players"));
    EXPECT_EQ(Register(two, "three"), "confirm");
}

TEST_F(ServerAbuse, IdlePlayersExpireButPlayersInAMatchDoNot) {
    Start({"--forget-after", "0.3", "--grace", "30"});
    RawPeer gone = Join("id-gone");
    ASSERT_EQ(Register(gone, "Ragnar"), "confirm");
    Leave(gone);

    RawPeer a = Join("id-a"), b = Join("id-b");
    a.Send({"enterqueue", ""});
    b.Send({"enterqueue", ""});
    for (RawPeer* p : {&a, &b}) {
        ASSERT_TRUE(p->ReadUntil("matchfound"));
        p->Send({"matchfound", "confirm"});
    }
    ASSERT_TRUE(a.ReadUntil("map"));
    ASSERT_TRUE(b.ReadUntil("map"));
    ASSERT_EQ(Register(a, "Bjorn"), "confirm");
    Leave(a);

    // Asked every 100 ms: the alias comes free once its holder has been away long enough.
    std::string reply;
    for (int i = 0; i < 30 && reply != "confirm"; ++i) {
        std::this_thread::sleep_for(100ms);
        reply = Register(b, "Ragnar");
    }
    EXPECT_EQ(reply, "confirm");
    EXPECT_EQ(Register(b, "Bjorn"), "Alias is taken") << "away from a match, not idle";
    RawPeer back = Join("id-a");
    const auto sync = back.ReadUntil("sync");
    ASSERT_TRUE(sync);
    EXPECT_NE(sync->value.find("\"state\":\"Game\""), std::string::npos);
}

TEST_F(ServerAbuse, OneAddressCannotTakeTheConnectionsOrTheTable) {
    Start({"--max-connections-per-address", "3", "--max-new-players-per-minute", "2"});
    std::vector<RawPeer> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(RawPeer::ConnectFrom("127.0.0.2", Port()));
    }
    RawPeer fourth = RawPeer::ConnectFrom("127.0.0.2", Port());
    EXPECT_TRUE(fourth.WaitClosed());
    EXPECT_TRUE(Logged("more than 3 connections from 127.0.0.2"));
    RawPeer elsewhere = Join("id-elsewhere", "127.0.0.3");
    EXPECT_EQ(Register(elsewhere, "Elsewhere"), "confirm");
    Leave(held[0], "(127.0.0.2:");
    RawPeer again = Join("id-again", "127.0.0.2");
    EXPECT_EQ(Register(again, "Again"), "confirm") << "a freed place can be taken again";

    struct Arrival {
        const char* identity;
        const char* from;
        bool admitted;
    };
    const std::vector<Arrival> table = {
        {"id-n1", "127.0.0.4", true},  {"id-n2", "127.0.0.4", true},
        {"id-n3", "127.0.0.4", false},  // a third new player in a minute
        {"id-n1", "127.0.0.4", true},   // known already, not new
        {"id-n3", "127.0.0.5", true},
    };
    std::vector<RawPeer> arrived;
    for (const Arrival& a : table) {
        arrived.push_back(Join(a.identity, a.from));
        const std::string reply = Register(arrived.back(), a.identity);
        EXPECT_EQ(reply == "confirm", a.admitted) << a.identity << " from " << a.from;
    }
    EXPECT_TRUE(Logged("more than 2 new players a minute from 127.0.0.4"));
}

// Out of descriptors, the acceptor rests between tries (one log line each) and the connected
// players are served all along; accepting resumes once descriptors are free.
TEST_F(ServerAbuse, OutOfDescriptorsTheAcceptorRestsAndServesThePlayers) {
    Start({"--max-connections", "1000", "--max-connections-per-address", "0", "--accept-pause",
           "0.1"},
          40);
    RawPeer honest = Join("honest");
    ASSERT_EQ(Register(honest, "Honest"), "confirm");
    const auto flood_start = std::chrono::steady_clock::now();
    std::vector<RawPeer> silent;
    for (int i = 0; i < 80; ++i) {
        silent.push_back(RawPeer::ConnectFrom("127.0.0.2", Port()));
    }
    EXPECT_TRUE(Logged("accept failed"));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Register(honest, "Honest"), "confirm") << i;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - flood_start).count();
    // One line per rest of 100 ms; twice that and a few more allow for a slow machine.
    EXPECT_LE(server_->CountLines("accept failed"), size_t(20 * seconds) + 5);

    silent.clear();
    RawPeer late = Join("late");
    late.Send({"register", "Late"});
    const auto reply = late.ReadUntil("register", 10'000ms);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value, "confirm");
}

TEST_F(ServerAbuse, TheConnectionCapKeepsRoomBelowTheDescriptorLimit) {
    Start({"--max-connections-per-address", "10"}, 64);  // at most 64 - 32 connections
    RawPeer honest = Join("honest");
    ASSERT_TRUE(Logged("at most 32 connections, 10 per address"));
    std::vector<RawPeer> silent;
    for (int i = 0; i < 80; ++i) {
        silent.push_back(RawPeer::ConnectFrom("127.0.0.2", Port()));
    }
    EXPECT_EQ(CountClosed(silent, 70), 70u) << "ten may stay";
    RawPeer newcomer = Join("newcomer", "127.0.0.1");
    EXPECT_EQ(Register(newcomer, "Newcomer"), "confirm");

    for (int i = 0; i < 40; ++i) {
        silent.push_back(RawPeer::ConnectFrom("127.0.0." + std::to_string(10 + i / 8), Port()));
    }
    EXPECT_TRUE(Logged("refused: more than 32 connections"));
    EXPECT_EQ(Register(honest, "Honest"), "confirm");
    EXPECT_EQ(server_->CountLines("accept failed"), 0u);
}

}  // namespace

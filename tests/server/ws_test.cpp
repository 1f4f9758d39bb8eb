/*
 * Plays browser-style clients against a server with both its ports open, often beside a plain TCP
 * player, to check that the two kinds of connection meet in one lobby under the same rules. A test
 * starts the server with WithWebSocket, changed where it needs other limits, then connects to
 * whatever port the server reports. Matches go through QueueAndAccept first and then RelayOne,
 * with a local Mirror supplying legal moves and whose turn it is. The refusal tests look at both
 * the closed connection and the cause in the log.
 */
#include <gtest/gtest.h>

#include "net/message_encoder.h"
#include "net/move_json.h"
#include "tests/server/server_harness.h"
#include "tests/server/ws_peer.h"

using namespace std::chrono_literals;

namespace {

// Both queue and accept; returns their teams.
template <class A, class B>
std::pair<std::string, std::string> QueueAndAccept(A& a, B& b) {
    // Both must be queued before either waits, since a match takes two players. The reads then
    // follow the order of sending, "team" before "map", and a team that never came is returned as
    // an empty string.
    a.Send({"enterqueue", ""});
    b.Send({"enterqueue", ""});
    EXPECT_TRUE(a.ReadUntil("matchfound"));
    EXPECT_TRUE(b.ReadUntil("matchfound"));
    a.Send({"matchfound", "confirm"});
    b.Send({"matchfound", "confirm"});
    const auto team_a = a.ReadUntil("team");
    const auto team_b = b.ReadUntil("team");
    EXPECT_TRUE(a.ReadUntil("map"));
    EXPECT_TRUE(b.ReadUntil("map"));
    return {team_a ? team_a->value : "", team_b ? team_b->value : ""};
}

// The mover sends a legal move of the side on turn; the other must receive it unchanged.
template <class Mover, class Other>
void RelayOne(Mover& mover, Other& other, Mirror& mirror, std::mt19937& rng) {
    // The move is drawn from the mirror's position, so the mirror plays it only at the end; that
    // keeps its board and turn in step with the server for the next call.
    const Tafl::Move move = mirror.AnyLegalMove(rng);
    mover.Send(MoveMessage(move));
    const auto relayed = other.ReadUntil("makemove");
    ASSERT_TRUE(relayed);
    EXPECT_EQ(MoveFromJson(relayed->value), move);
    mirror.Play(move);
}

std::vector<uint8_t> Framed(const Message& message) {
    return MessageEncoder().Encode(message);
}

}  // namespace

// The server with its WebSocket port open as well.
class WebSocketTest : public ServerTest {
  protected:
    static ServerConfig WithWebSocket() {
        ServerConfig config = FastConfig();
        // Port 0 asks the system for a free port, so the tests read the real one from WsPort().
        config.ws_port = 0;
        return config;
    }
};

TEST_F(WebSocketTest, AWebSocketPlayerAndATcpPlayerAreMatchedAndSeeEachOthersMoves) {
    StartServer(WithWebSocket());
    ASSERT_NE(server_->WsPort(), 0);
    auto web = WsPeer::Connect(server_->WsPort());
    web->Send({"connect", "id-web"});
    web->Send({"register", "Browser"});
    EXPECT_EQ(web->ReadUntil("register"), (Message{"register", "confirm"}));
    RawPeer tcp = Join("id-tcp");

    const auto [web_team, tcp_team] = QueueAndAccept(*web, tcp);
    // Two missing teams would both be empty and therefore equal, so this also stops the test when
    // no match began.
    ASSERT_NE(web_team, tcp_team);
    EXPECT_EQ(tcp.ReadUntil("opponent"), (Message{"opponent", "Browser"}));

    Mirror mirror;
    std::mt19937 rng(3);
    const bool web_attacks = web_team == "0";
    for (int i = 0; i < 12 && mirror.Match().Active(); ++i) {
        // True when the browser is on turn, whichever side it has. If it defends, web_attacks is
        // false: on team 0's turn true == false sends the TCP player, and on the other turn false
        // == false sends the browser.
        if ((mirror.Match().CurrentTeam() == 0) == web_attacks) {
            RelayOne(*web, tcp, mirror, rng);
        } else {
            RelayOne(tcp, *web, mirror, rng);
        }
    }
    // RelayOne has already read each move meant for the browser, so a further "makemove" here
    // could only be an unwanted one. Empty probes are skipped by Read and do not count.
    EXPECT_TRUE(web->Quiet()) << "the mover does not get its own move back";
}

// The messages' payloads are one byte stream: a frame may span messages, a message may hold
// several frames.
TEST_F(WebSocketTest, WebSocketMessagesAreOneStreamWhateverTheirBoundaries) {
    StartServer(WithWebSocket());
    auto web = WsPeer::Connect(server_->WsPort());
    const std::vector<uint8_t> connect = Framed({"connect", "id-web"});
    // The connect frame is cut in three: its first byte, the bytes up to the middle, and the rest,
    // which shares its message with two whole register frames.
    const size_t half = connect.size() / 2;
    web->SendMessage({connect.begin(), connect.begin() + 1});
    web->SendMessage({connect.begin() + 1, connect.begin() + half});
    std::vector<uint8_t> rest(connect.begin() + half, connect.end());
    for (const Message& m : {Message{"register", "One"}, Message{"register", "Two"}}) {
        const std::vector<uint8_t> frame = Framed(m);
        rest.insert(rest.end(), frame.begin(), frame.end());
    }
    web->SendMessage(rest);
    // Read is used instead of ReadUntil, so the two confirmations must be the very next messages,
    // with nothing between them.
    EXPECT_EQ(web->Read(), (Message{"register", "confirm"}));
    EXPECT_EQ(web->Read(), (Message{"register", "confirm"}));

    RawPeer tcp = Join("id-tcp");
    QueueAndAccept(*web, tcp);
    // The later alias wins, which shows that both frames in the last message were handled, in
    // order.
    EXPECT_EQ(tcp.ReadUntil("opponent"), (Message{"opponent", "Two"}));
}

// Each is closed as bad TCP input is, and logged with its cause; the server goes on.
TEST_F(WebSocketTest, BadWebSocketInputClosesTheConnection) {
    ServerConfig config = WithWebSocket();
    config.max_bytes_per_second = 8 * 1024 * 1024;  // room for the oversized message
    StartServer(config);
    struct Case {
        const char* what;
        bool announced;  // sends its connect first
        std::function<void(WsPeer&)> send;
        const char* logged;
    };
    // The size allowed depends on whether the connect has been handled: 2 KiB is already too much
    // before it, while afterwards the test has to go 2 KiB over 1 MiB.
    const std::vector<Case> cases = {
        {"a text message", true, [](WsPeer& p) { p.SendText("{}"); }, "text WebSocket message"},
        {"a text connect", false, [](WsPeer& p) { p.SendText("connect"); },
         "text WebSocket message"},
        {"a message over a first frame's size", false,
         [](WsPeer& p) { p.SendMessage(std::vector<uint8_t>(2 * 1024, 'x')); },
         "bad WebSocket message"},
        {"a message over the largest frame's size", true,
         [](WsPeer& p) { p.SendMessage(std::vector<uint8_t>(1024 * 1024 + 2048, 'x')); },
         "bad WebSocket message"},
        {"a frame the decoder refuses", true,
         [](WsPeer& p) {
             p.SendMessage({0, 0, 0});
         },
         "bad frame"},
        {"a first frame over 512 bytes", false,
         [](WsPeer& p) {
             // At a little over 600 bytes this stays below the 2 KiB message refused above, so it
             // gets through the WebSocket layer and is refused as a frame, with a different log
             // line.
             p.Send({"connect", std::string(600, 'x')});
         },
         "bad frame"},
    };
    for (const Case& c : cases) {
        auto web = WsPeer::Connect(server_->WsPort());
        if (c.announced) {
            web->Send({"connect", "id-web"});
            web->Send({"register", "Alias"});
            // The reply proves that the server has handled the connect, so the bad input that
            // follows meets the rules for a known player and not those for a first frame.
            ASSERT_TRUE(web->ReadUntil("register")) << c.what;
        }
        c.send(*web);
        EXPECT_TRUE(web->WaitClosed()) << c.what;
        EXPECT_TRUE(LogHas(c.logged)) << c.what;
    }
    // A new player on the other port shows that the closed connections did not take the server
    // down.
    RawPeer tcp = Join("id-tcp");
    tcp.Send({"register", "Still"});
    EXPECT_EQ(tcp.ReadUntil("register"), (Message{"register", "confirm"}));
}

TEST_F(WebSocketTest, TheWebSocketPortRefusesWhatIsNotAWebSocketHandshake) {
    ServerConfig config = WithWebSocket();
    // A short wait keeps the last part of the test brief, as that connection ends only when this
    // time is up.
    config.connect_wait = 500ms;
    StartServer(config);
    // A plain page request, an upgrade without its Sec-WebSocket-Key, and a line that is not HTTP.
    // Each ends with a blank line, so the server has a complete request to refuse.
    for (const char* request : {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                                "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n\r\n",
                                "HELLO\r\n\r\n"}) {
        RawPeer raw = RawPeer::Connect(server_->WsPort());
        const std::string text = request;
        raw.SendBytes({text.begin(), text.end()});
        EXPECT_TRUE(raw.WaitClosed()) << request;
    }
    EXPECT_TRUE(LogHas("WebSocket handshake failed"));
    // A game frame is no HTTP request: it waits for its end of line until the connect wait.
    RawPeer frames = RawPeer::Connect(server_->WsPort());
    frames.Send({"connect", "id-raw"});
    // With 500 ms to connect and a second to spare, the close must come within 1.5 s.
    EXPECT_TRUE(frames.WaitClosed(std::chrono::milliseconds(config_.connect_wait) + 1s));
}

// Both ports share the connection limits and the identities.
TEST_F(WebSocketTest, WebSocketConnectionsCountAgainstTheSameLimits) {
    ServerConfig config = WithWebSocket();
    config.max_connections_per_address = 1;
    StartServer(config);
    RawPeer tcp = Join("id-a");
    // A raw peer is used because the TCP connection itself may succeed before the server drops it;
    // WsPeer::Connect would throw when the handshake got no answer.
    RawPeer refused = RawPeer::Connect(server_->WsPort());
    EXPECT_TRUE(refused.WaitClosed()) << "a second connection from 127.0.0.1";
    EXPECT_TRUE(LogHas("refused"));

    tcp.Shutdown();
    ASSERT_TRUE(tcp.WaitClosed());
    std::unique_ptr<WsPeer> web;
    // Connect throws while the address still counts as full and leaves web null, so the loop tries
    // again, up to 100 times with 10 ms between tries.
    for (int tries = 0; !web && tries < 100; ++tries) {
        try {
            web = WsPeer::Connect(server_->WsPort());
        } catch (const std::runtime_error&) {
            std::this_thread::sleep_for(10ms);  // the TCP slot is given back as its close is seen
        }
    }
    ASSERT_TRUE(web);
    // The identity the TCP player held is taken up again through the other port.
    web->Send({"connect", "id-a"});
    web->Send({"register", "Same"});
    EXPECT_EQ(web->ReadUntil("register"), (Message{"register", "confirm"}));
}

// The online session's sends, as the server receives them on a loopback socket.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "net/identity_tag.h"
#include "net/network_manager.h"
#include "tests/net/raw_peer.h"
#include "tests/online/message_printer.h"

namespace {

using namespace std::chrono_literals;

// Collects log lines from whichever thread the session logs on, hence the lock. The function from
// Fn keeps a pointer to this object, so the object must outlive the session; the tests declare it
// first.
struct Lines {
    std::mutex lock;
    std::vector<std::string> lines;
    NetworkManager::LogFn Fn() {
        return [this](const std::string& line) {
            std::lock_guard g(lock);
            lines.push_back(line);
        };
    }
};

// One operation on the session and the exact message the server should receive for it.
struct SendCase {
    const char* name;
    std::function<void(NetworkManager&)> call;
    Message sent;
};

TEST(OnlineSession, AnnouncesTheIdentityFirstThenEachOperationSendsItsMessageInOrder) {
    // The table order is the expected wire order. Register appears twice with different names, and
    // Finished with both results, to show that a later call does not alter a message already
    // waiting. The names include letters outside ASCII, and the far move has a two-digit
    // coordinate.
    const std::vector<SendCase> cases = {
        {"Register", [](NetworkManager& n) { n.Register("Þórunn"); }, {"register", "Þórunn"}},
        {"Register again", [](NetworkManager& n) { n.Register("Ana"); }, {"register", "Ana"}},
        {"EnterQueue", [](NetworkManager& n) { n.EnterQueue(); }, {"enterqueue", ""}},
        {"LeaveQueue", [](NetworkManager& n) { n.LeaveQueue(); }, {"leavequeue", ""}},
        {"Accept", [](NetworkManager& n) { n.Accept(); }, {"matchfound", "confirm"}},
        {"Confirm", [](NetworkManager& n) { n.Confirm(); }, {"confirm", ""}},
        {"MakeMove",
         [](NetworkManager& n) { n.MakeMove(Tafl::Move(4, 1, 4, 3)); },
         {"makemove", R"({"from":{"x":4,"y":1},"to":{"x":4,"y":3}})"}},
        {"MakeMove far",
         [](NetworkManager& n) { n.MakeMove(Tafl::Move(10, 0, 0, 0)); },
         {"makemove", R"({"from":{"x":10,"y":0},"to":{"x":0,"y":0}})"}},
        {"Finished win", [](NetworkManager& n) { n.Finished(true); }, {"matchend", "win"}},
        {"Finished defeat", [](NetworkManager& n) { n.Finished(false); }, {"matchend", "defeat"}},
    };
    RawListener server;
    Lines log;
    NetworkManager session("5b0e8f1c-3a7d-4c2e-9f61-0d2b7a4e8c13", "127.0.0.1", server.Port(),
                           log.Fn());
    // All sent before the connection is even accepted: the client holds them in order.
    for (const SendCase& c : cases)
        c.call(session);
    std::optional<RawPeer> peer = server.Accept();
    ASSERT_TRUE(peer);
    // The session sends this by itself, ahead of the operations called before the connection was
    // accepted.
    EXPECT_EQ(peer->Read(), (Message{"connect", "5b0e8f1c-3a7d-4c2e-9f61-0d2b7a4e8c13"}));
    // Probes are not skipped, so a stray empty makemove would show up as a mismatch instead of
    // being passed over.
    for (const SendCase& c : cases)
        EXPECT_EQ(peer->Read(3000ms, false), c.sent) << c.name;
    EXPECT_TRUE(peer->Quiet());
    // The prepared messages keep their last values; each send took its own copy.
    EXPECT_EQ(session.msg_register.value, "Ana");
    // Finished(false) was the last of the two calls.
    EXPECT_EQ(session.msg_matchend.value, "defeat");
    EXPECT_EQ(session.msg_accept, (Message{"matchfound", "confirm"}));
    session.Close();
    EXPECT_TRUE(peer->WaitClosed());
}

TEST(OnlineSession, HandsReceivedMessagesOverInArrivalOrder) {
    RawListener server;
    Lines log;
    NetworkManager session("id", "127.0.0.1", server.Port(), log.Fn());
    std::optional<RawPeer> peer = server.Accept();
    ASSERT_TRUE(peer);
    EXPECT_FALSE(session.MessageReady());
    // With nothing received, Next returns at once with no message instead of blocking.
    EXPECT_FALSE(session.Next());
    peer->Send({"matchfound", ""});
    peer->Send({"team", "1"});
    std::vector<Message> got;
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    // Arrival is asynchronous, so the test polls for up to 3 s. The inner loop drains what is
    // ready, as both messages may turn up together.
    while (got.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        while (std::optional<Message> m = session.Next())
            got.push_back(*m);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(got, (std::vector<Message>{{"matchfound", ""}, {"team", "1"}}));
    EXPECT_FALSE(session.MessageReady());
}

TEST(OnlineSession, WithoutAServerEverySendIsDroppedQuietly) {
    uint16_t unused = 0;
    {
        RawListener probe;  // a port that was free a moment ago and has no listener now
        unused = probe.Port();
    }
    Lines log;
    NetworkManager session("id", "127.0.0.1", unused, log.Fn());
    session.EnterQueue();
    session.MakeMove(Tafl::Move(0, 1, 0, 2));
    // Gives the connection attempt time to fail before checking that the failure did not appear as
    // a received message.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(session.MessageReady());
    session.Close();
    session.Finished(true);  // after Close: dropped, no crash
}

TEST(OnlineSession, AnAddressThatIsNoIpv4AddressLeavesTheSessionInPlace) {
    Lines log;
    NetworkManager session("id", "not an address", 8080, log.Fn());
    session.Register("Ana");
    EXPECT_FALSE(session.Next());
    session.Close();
    std::lock_guard g(log.lock);
    bool reported = false;
    // rfind with position 0 matches at the start of the line only, so this is a prefix test.
    for (const std::string& line : log.lines)
        reported |= line.rfind("Connect failed", 0) == 0;
    EXPECT_TRUE(reported);
}

TEST(OnlineSession, LogsSendsByActionAndSizeTheirTextsAsDetailAndNeverTheIdentity) {
    const std::string identity = "5b0e8f1c-3a7d-4c2e-9f61-0d2b7a4e8c13";
    RawListener server;
    Lines log;
    Lines detail;
    NetworkManager session(identity, "127.0.0.1", server.Port(), log.Fn(), {}, detail.Fn());
    session.MakeMove(Tafl::Move(4, 1, 4, 3));
    std::optional<RawPeer> peer = server.Accept();
    ASSERT_TRUE(peer);
    // Reading both messages on the server's side proves they were really sent before the logs are
    // examined.
    EXPECT_EQ(peer->Read(), (Message{"connect", identity}));
    EXPECT_TRUE(peer->Read());
    session.Close();

    // Takes the collector's lock for the search, as the logging function does for each line it
    // adds.
    const auto has = [](Lines& lines, const std::string& fragment) {
        std::lock_guard g(lines.lock);
        return std::any_of(lines.lines.begin(), lines.lines.end(), [&](const std::string& l) {
            return l.find(fragment) != std::string::npos;
        });
    };
    const std::string move = R"({"from":{"x":4,"y":1},"to":{"x":4,"y":3}})";
    EXPECT_TRUE(has(log, "sent > connect, player " + IdentityTag(identity)));
    // The move's JSON is 41 characters long, so the expected line ends in "makemove, 41 bytes".
    EXPECT_TRUE(has(log, "sent > makemove, " + std::to_string(move.size()) + " bytes"));
    EXPECT_FALSE(has(log, move));
    EXPECT_TRUE(has(detail, "sent > action: makemove, value: " + move));
    // The identity must be missing from the detailed log as well, although that log does show the
    // text of the move.
    EXPECT_FALSE(has(log, identity));
    EXPECT_FALSE(has(detail, identity));
    // Broader than the check for the move's text: no line of the ordinary log may show a message's
    // value at all.
    EXPECT_FALSE(has(log, "value:"));
}

}  // namespace

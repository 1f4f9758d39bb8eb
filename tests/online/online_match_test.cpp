// Online matches end to end: the real matchmaking server on a free loopback port, and game
// clients that are each the whole game scene in a process of its own, played by presses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "net/compression.h"
#include "net/identity_tag.h"
#include "net/message_encoder.h"
#include "net/move_json.h"
#include "server/tafl_server.h"
#include "tests/net/raw_peer.h"
#include "tests/online/bot_process.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Brandubh: the King walks out of his hall, along row 4 and into the top right corner.
constexpr const char* kKingEscapes =
    "0,3-0,1 3,4-1,4 0,1-1,1 3,3-3,4 1,3-1,2 3,4-6,4 1,1-2,1 6,4-6,6";

// Plays whole matches between bot processes and a TaflServer that runs on a thread of the test
// process. A test calls StartServer first, because Bot reads the port from the server, then starts
// its clients and waits for them to exit or to print a certain line. Both clients get the same
// script and each plays only the moves of the side the server gave it. The checks then read two
// records: the "bot: " lines a client printed, picked out by Said, and the server's log, which the
// server fills through a callback while the test reads it, so both go through the lock.
class OnlineMatch : public testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id keeps test processes that run side by side apart, and the counter
        // separates the tests within one process. A folder left by an earlier process with the
        // same id is removed first, since an old identity in it would change how a client starts.
        dir_ = fs::temp_directory_path() /
               ("tafl_online_match_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The order matters: the clients go while the server still runs, and the thread is joined
        // before the server and the log it uses are destroyed. A std::thread destroyed while still
        // joinable would end the whole test program. TearDown also runs after a failed ASSERT, and
        // the server is null when the test never started one.
        bots_.clear();
        if (server_) {
            server_->Stop();
            thread_.join();
        }
        fs::remove_all(dir_);
    }

    void StartServer(std::chrono::milliseconds grace) {
        ServerConfig config;
        // Port 0 lets the system choose a free port, which Bot then reads back through Port().
        config.port = 0;
        config.assets = std::string(TAFL_SOURCE_DIR) + "/assets";
        config.map = "brandubh";
        config.grace = grace;
        config.report_wait = 3000ms;
        config.accept_wait = 3000ms;
        server_ = std::make_unique<TaflServer>(config, [this](const std::string& line) {
            std::lock_guard g(log_lock_);
            log_.push_back(line);
        });
        // Start is called here and not on the new thread, so it has returned before a test can ask
        // for the port; only the serving loop runs on the thread.
        server_->Start();
        thread_ = std::thread([this] { server_->Run(); });
    }

    // A game client in its own data folder `name`.
    BotProcess& Bot(const std::string& name, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {
            "--port",   std::to_string(server_->Port()),
            "--data",   (dir_ / name).string(),
            "--map",    std::string(TAFL_SOURCE_DIR) + "/assets/maps/brandubh.json",
            "--script", kKingEscapes};
        args.insert(args.end(), extra.begin(), extra.end());
        // The vector holds pointers, so the reference returned here stays valid when a later
        // client makes the vector grow. A client must not be dropped from it while a test still
        // uses its reference.
        bots_.push_back(std::make_unique<BotProcess>(TAFL_ONLINE_BOT, args));
        return *bots_.back();
    }

    // Polls every 10 ms, because the server may write a line a little after the client it concerns
    // has exited. The whole log is searched each time, so a line written before the call counts
    // too, and it is searched at least once even with a wait of zero. The lock is released before
    // the sleep, or the server could not log meanwhile.
    bool ServerSaid(const std::string& fragment, std::chrono::milliseconds wait = 3000ms) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        do {
            {
                std::lock_guard g(log_lock_);
                for (const std::string& line : log_) {
                    if (line.find(fragment) != std::string::npos)
                        return true;
                }
            }
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    std::string ServerLog() {
        std::lock_guard g(log_lock_);
        std::string all;
        for (const std::string& line : log_)
            all += line + "\n";
        return all;
    }

    fs::path dir_;
    std::unique_ptr<TaflServer> server_;
    std::thread thread_;
    // Guards log_, which the server's callback appends to while the test's thread reads it.
    std::mutex log_lock_;
    std::vector<std::string> log_;
    std::vector<std::unique_ptr<BotProcess>> bots_;
};

// The bot's lines after "bot: " that start with `prefix`, without it.
std::vector<std::string> Said(BotProcess& bot, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : bot.Lines()) {
        const std::string full = "bot: " + prefix;
        // Searching backwards from position 0 can match only at the start of the line. With the
        // prefix "result ", the line "bot: result Victory!" gives "Victory!". A line that is just
        // the prefix gives an empty string, so the size of the result still counts the events.
        if (line.rfind(full, 0) == 0)
            out.push_back(line.substr(full.size()));
    }
    return out;
}

// The moves a bot played, and the ones it received in the wire's JSON text.
std::vector<std::string> Played(BotProcess& bot) {
    return Said(bot, "moved ");
}
std::vector<std::string> Received(BotProcess& bot) {
    std::vector<std::string> out;
    // The client prints the game's log line "recv < action: makemove, value: ..." without its
    // first 15 characters and with "recv " in front, which gives this prefix.
    for (const std::string& line : Said(bot, "recv makemove, value: ")) {
        if (!line.empty())
            out.push_back(line);
    }
    return out;
}

// The line "bot: match team=1 turn=1" leaves "1 turn=1", whose first character gives 1. Team 0
// attacks and moves first, team 1 defends. The result is -1 until the client has printed that
// line, so wait for it before asking while the client still runs.
int TeamOf(BotProcess& bot) {
    const std::vector<std::string> match = Said(bot, "match team=");
    return match.empty() ? -1 : match.front()[0] - '0';
}

TEST_F(OnlineMatch, TwoClientsRegisterQueueAndPlayAMatchToItsEnd) {
    StartServer(5000ms);
    BotProcess& ana = Bot("ana", {"--alias", "Ana"});
    BotProcess& bo = Bot("bo", {"--alias", "Bo"});
    // Exit code 0 means that the result was shown and the menu came back; a client that runs out
    // of time, loses the script or throws exits with another code.
    EXPECT_EQ(ana.Wait(20s), 0) << ana.Output();
    EXPECT_EQ(bo.Wait(20s), 0) << bo.Output();

    for (BotProcess* bot : {&ana, &bo}) {
        EXPECT_EQ(Said(*bot, "alias registered").size(), 1u);
        EXPECT_EQ(Said(*bot, "queued").size(), 1u);
        EXPECT_EQ(Said(*bot, "recv matchfound").size(), 1u);
    }
    // The test does not choose the sides, so it works them out from what the clients printed. A
    // wrong value here would make all later checks compare the wrong client, hence the ASSERTs.
    const int ana_team = TeamOf(ana);
    ASSERT_TRUE(ana_team == 0 || ana_team == 1) << ana.Output();
    ASSERT_EQ(TeamOf(bo), 1 - ana_team);
    BotProcess& defender = ana_team == 1 ? ana : bo;
    BotProcess& attacker = ana_team == 1 ? bo : ana;
    EXPECT_EQ(Said(defender, "result "), std::vector<std::string>{"Victory!"});
    EXPECT_EQ(Said(attacker, "result "), std::vector<std::string>{"Defeat!"});
    EXPECT_EQ(Said(defender, "recv matchend, value: "), std::vector<std::string>{"win"});
    EXPECT_EQ(Said(attacker, "recv matchend, value: "), std::vector<std::string>{"defeat"});

    // Every move arrived once, in order, at the other side.
    EXPECT_EQ(Played(attacker).size(), 4u);
    EXPECT_EQ(Played(defender).size(), 4u);
    // The mover prints a move as ToString gives it, the receiver as JSON, so the JSON is parsed
    // and turned into the same text before the lists are compared.
    for (auto [mover, other] : {std::pair{&attacker, &defender}, std::pair{&defender, &attacker}}) {
        std::vector<std::string> received;
        for (const std::string& json : Received(*other))
            received.push_back(MoveFromJson(json).ToString());
        EXPECT_EQ(received, Played(*mover)) << other->Output();
    }
    EXPECT_EQ(Said(ana, "opponent "), std::vector<std::string>{"Opponent: Bo"}) << ana.Output();
    EXPECT_EQ(Said(bo, "opponent "), std::vector<std::string>{"Opponent: Ana"}) << bo.Output();
    EXPECT_TRUE(Said(ana, "the opponent stayed away").empty());
    EXPECT_TRUE(ServerSaid("registered alias \"Ana\""));
    EXPECT_TRUE(ServerSaid("registered alias \"Bo\""));
    // The script has eight moves, four for each side, and the King's step into the corner is the
    // last.
    EXPECT_TRUE(ServerSaid("over after 8 moves: Defender won")) << ServerLog();
}

TEST_F(OnlineMatch, AClientThatComesBackGetsSyncAndTheMatchGoesOn) {
    // Long enough for a sanitized client to start again on a busy machine; the match goes on
    // as soon as it is back.
    StartServer(30000ms);
    // The defender vanishes after its second move; the attackers move while it is away, so it
    // comes back to a board where the defenders are on turn.
    // The bots give up later than the grace period, as the one who stays waits through it.
    const std::vector<std::string> leave = {"--leave-after", "2", "--leave-team", "1",
                                            "--seconds",     "60"};
    // Both clients get the leave options, as it is not known yet who will defend; --leave-team 1
    // makes only the defender act on them.
    std::vector<std::string> ana_args = {"--alias", "Ana"}, bo_args = {"--alias", "Bo"};
    ana_args.insert(ana_args.end(), leave.begin(), leave.end());
    bo_args.insert(bo_args.end(), leave.begin(), leave.end());
    BotProcess& ana = Bot("ana", ana_args);
    BotProcess& bo = Bot("bo", bo_args);
    // TeamOf would give -1 before this line is printed, and the roles below would then be wrong.
    ASSERT_TRUE(ana.WaitFor("match team=", 20s)) << ana.Output();
    ASSERT_TRUE(bo.WaitFor("match team=", 20s)) << bo.Output();
    const bool ana_defends = TeamOf(ana) == 1;
    BotProcess& leaver = ana_defends ? ana : bo;
    BotProcess& attacker = ana_defends ? bo : ana;
    ASSERT_EQ(leaver.Wait(20s), 0) << leaver.Output();
    // A client that vanishes also exits with 0, so only this line shows that it left and did not
    // finish the match.
    ASSERT_EQ(Said(leaver, "leaving").size(), 1u) << leaver.Output();
    EXPECT_TRUE(ServerSaid("left match")) << ServerLog();
    // This is the script's fifth move, 1,3-1,2. Once it is played, the defender's 3,4-6,4 is next,
    // which is why the sync below must say turn 1.
    ASSERT_TRUE(attacker.WaitFor("moved { from (1, 3), to (1, 2) }", 20s)) << attacker.Output();

    // The same identity again, from the same data folder: no alias, no queue, a sync.
    BotProcess& back = Bot(ana_defends ? "ana" : "bo", {"--no-queue", "--seconds", "60"});
    EXPECT_EQ(back.Wait(60s), 0) << back.Output();
    EXPECT_EQ(attacker.Wait(60s), 0) << attacker.Output();
    EXPECT_EQ(Said(back, "Syncing Game").size(), 1u) << back.Output();
    EXPECT_EQ(Said(back, "match team="), std::vector<std::string>{"1 turn=1"})
        << "the side and the turn of the sync\n"
        << back.Output();
    EXPECT_TRUE(Said(back, "alias offered").empty());
    // The one who stayed told who the other is, how long the server waits, and that it is back.
    const std::vector<std::string> notes = Said(attacker, "note ");
    // A note is printed only when its text changes, starting from empty, so the first one has text
    // and an empty last one means the note was cleared again.
    ASSERT_GE(notes.size(), 2u) << attacker.Output();
    EXPECT_EQ(notes.front(), "Opponent disconnected, waiting 30 s");
    EXPECT_EQ(notes.back(), "");
    EXPECT_EQ(Said(back, "opponent "),
              std::vector<std::string>{ana_defends ? "Opponent: Bo" : "Opponent: Ana"});
    EXPECT_EQ(Played(leaver).size(), 2u);
    // The script's sixth and eighth moves: the new process knows nothing of the first four and
    // finds its place by comparing the pieces on the board with the script's positions.
    EXPECT_EQ(Played(back), (std::vector<std::string>{"{ from (3, 4), to (6, 4) }",
                                                      "{ from (6, 4), to (6, 6) }"}));
    EXPECT_TRUE(ServerSaid("is back in match"));
    EXPECT_TRUE(ServerSaid("over after 8 moves: Defender won")) << ServerLog();
    EXPECT_EQ(Said(back, "result "), std::vector<std::string>{"Victory!"});
    EXPECT_EQ(Said(attacker, "result "), std::vector<std::string>{"Defeat!"});
}

TEST_F(OnlineMatch, AClientGoneForGoodLosesAfterTheGracePeriod) {
    // The grace period is short enough to run out well within the 20 seconds the other client
    // plays; it reaches that client in whole seconds, as "1".
    StartServer(1000ms);
    // Without --leave-team she leaves after her first move on either side, so the one who stays
    // must win whether attacking or defending.
    BotProcess& ana = Bot("ana", {"--alias", "Ana", "--leave-after", "1"});
    BotProcess& bo = Bot("bo", {"--alias", "Bo"});
    ASSERT_EQ(ana.Wait(20s), 0) << ana.Output();
    EXPECT_EQ(bo.Wait(20s), 0) << bo.Output();
    EXPECT_EQ(Said(bo, "recv matchend, value: "), std::vector<std::string>{"win"});
    EXPECT_EQ(Said(bo, "result "), std::vector<std::string>{"Victory!"});
    // Told how long the server waits (shown, unless the end came in the same poll).
    EXPECT_EQ(Said(bo, "recv opponentgone, value: "), std::vector<std::string>{"1"});
    EXPECT_EQ(Said(bo, "the opponent stayed away").size(), 1u) << bo.Output();
    EXPECT_TRUE(ServerSaid("stayed away")) << ServerLog();
}

TEST_F(OnlineMatch, AnIllegalMoveIsNotRelayedAndTheMatchGoesOn) {
    StartServer(5000ms);
    // Before her first move she sends one that goes a step diagonally, such as 0,3 to 1,4,
    // directly through the network, then plays the proper move on her board.
    BotProcess& ana = Bot("ana", {"--alias", "Ana", "--illegal"});
    BotProcess& bo = Bot("bo", {"--alias", "Bo"});
    EXPECT_EQ(ana.Wait(20s), 0) << ana.Output();
    EXPECT_EQ(bo.Wait(20s), 0) << bo.Output();
    const std::vector<std::string> illegal = Said(ana, "sent illegal ");
    ASSERT_EQ(illegal.size(), 1u) << ana.Output();
    EXPECT_TRUE(ServerSaid("move refused, illegal")) << ServerLog();
    EXPECT_EQ(Received(bo).size(), 4u) << "only the four legal moves reach the opponent\n"
                                       << bo.Output();
    EXPECT_TRUE(ServerSaid("over after 8 moves: Defender won")) << ServerLog();
}

TEST_F(OnlineMatch, AbusiveConnectionsAreClosedWhileTheClientsMatchGoesOn) {
    StartServer(5000ms);
    BotProcess& ana = Bot("ana", {"--alias", "Ana"});
    BotProcess& bo = Bot("bo", {"--alias", "Bo"});
    // The match must have begun on both sides before the other connections open, so that they meet
    // a server with a game under way.
    ASSERT_TRUE(ana.WaitFor("match team=", 20s)) << ana.Output();
    ASSERT_TRUE(bo.WaitFor("match team=", 20s)) << bo.Output();

    std::vector<uint8_t> garbage(3000);
    // A fixed formula instead of a random source gives the same bytes in each run, so a failure
    // can be repeated.
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 2654435761u >> 13);
    const MessageEncoder encoder;
    // The connect message goes first and the map follows in the same run of bytes. Its text is 32
    // << 20, or 33,554,432, equal letters, which compress to a tiny part of that size.
    std::vector<uint8_t> bomb = encoder.Encode({"connect", "bomber"});
    const std::vector<uint8_t> map =
        encoder.Encode({"map", Compression::Compress(std::string(32 << 20, 'z'))});
    bomb.insert(bomb.end(), map.begin(), map.end());
    // In the second entry, 0xF0 0x00 read high byte first is 61,440, or 60 KiB, and only two bytes
    // follow it.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> abusers = {
        {"garbage", garbage},
        {"a 60 KiB header length", {0xF0, 0x00, '{', '"'}},
        {"a gzip bomb", bomb},
    };
    for (const auto& [name, bytes] : abusers) {
        RawPeer abuser = RawPeer::Connect(server_->Port());
        abuser.SendBytes(bytes);
        EXPECT_TRUE(abuser.WaitClosed()) << name;
    }
    EXPECT_EQ(ana.Wait(20s), 0) << ana.Output();
    EXPECT_EQ(bo.Wait(20s), 0) << bo.Output();
    // A client prints its result at most once, so a sum of 2 means that both saw one.
    EXPECT_EQ(Said(ana, "result ").size() + Said(bo, "result ").size(), 2u);
    EXPECT_TRUE(ServerSaid("over after 8 moves: Defender won")) << ServerLog();
}

TEST_F(OnlineMatch, TheGameProgramGoesOnlineFromItsCommandLine) {
    StartServer(5000ms);
    const std::string data = (dir_ / "player").string();
    const std::string port = std::to_string(server_->Port());
    {
        // The server and port are given only to this run, which stores them in the data folder.
        // The inner block ends this process object before the next run uses the same folder.
        BotProcess offline(TAFL_GAME, {"--headless", "--online=false", "--server", "127.0.0.1",
                                       "--port", port, "--frames", "60", "--data-dir", data});
        ASSERT_EQ(offline.Wait(20s), 0) << offline.Output();
    }
    EXPECT_FALSE(fs::exists(fs::path(data) / "id")) << "offline: no identity";
    BotProcess online(TAFL_GAME, {"--headless", "--online", "--frames", "90", "--data-dir", data});
    ASSERT_EQ(online.Wait(20s), 0) << online.Output();
    std::ifstream id(fs::path(data) / "id");
    std::string identity;
    std::getline(id, identity);
    // The checks below search for this text and its tag, so they mean something only with a full
    // identity.
    ASSERT_EQ(identity.size(), 36u);
    // The port of the first run was remembered; the server knows the player by its identity.
    EXPECT_TRUE(ServerSaid("is player " + IdentityTag(identity))) << ServerLog();
    // The game's own log names the player as the server does, never by the identity.
    const std::string output = online.Output();
    EXPECT_NE(output.find("sent > connect, player " + IdentityTag(identity)), std::string::npos)
        << output;
    EXPECT_EQ(output.find(identity), std::string::npos) << output;
    EXPECT_TRUE(ServerSaid("closed")) << "the connection is closed at quit";
}

}  // namespace

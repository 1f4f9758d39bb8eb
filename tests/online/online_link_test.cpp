// The game's connection going and coming: no server at all, a server that comes later, a
// connection lost while queued or during a match. The whole game scene, headless, against a
// scripted server on a loopback socket or the real tafl-server in-process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "boards/serialize.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/label.h"
#include "match/game_manager.h"
#include "net/compression.h"
#include "net/move_json.h"
#include "net/network_manager.h"
#include "net/sync_info.h"
#include "rules/board_fixtures.h"
#include "rules/components/board_manager.h"
#include "rules/rules_match.h"
#include "server/tafl_server.h"
#include "tests/net/raw_peer.h"
#include "tests/online/message_printer.h"
#include "tests/online/online_scene.h"
#include "ui/ui_manager.h"

namespace {

using namespace std::chrono_literals;
using State = GameManager::PlayerState;
using Tafl::Move;

constexpr const char* kIdentity = "3c1f7a52-9d04-4e8b-a6f3-58b2e0c4d719";
constexpr const char* kAliasStatus = "Alias/Card/Status";
constexpr const char* kNote = "Game/Opponent/Note";

std::string PictureAfter(const std::vector<Move>& moves) {
    BoardRules rules;
    rules.board = Serialize::JsonToBoard(BoardAfter(moves));
    return PiecePicture(rules);
}

uint16_t PortWithNoListener() {
    RawListener probe;
    return probe.Port();
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Joins the game's connection to the server through the test, which can cut it and hold the
// next one: what a network that fails under a match does.
class Relay {
  public:
    explicit Relay(uint16_t server_port) : server_port_(server_port) {}
    ~Relay() { Cut(); }
    uint16_t Port() const { return listener_.Port(); }

    // Takes the game's waiting connection and joins it to the server.
    bool Join() {
        std::optional<RawPeer> game = listener_.Accept();
        if (!game)
            return false;
        game_ = std::make_unique<RawPeer>(std::move(*game));
        server_ = std::make_unique<RawPeer>(RawPeer::Connect(server_port_));
        running_ = true;
        thread_ = std::thread([this] { Pump(); });
        return true;
    }
    // Both ends close; the game's next connection waits in the listener until Join.
    void Cut() {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
        game_.reset();
        server_.reset();
    }

  private:
    void Pump() {
        while (running_) {
            if (std::optional<Message> m = game_->Read(5ms, false))
                server_->Send(*m);
            if (std::optional<Message> m = server_->Read(5ms, false)) {
                if (m->action == "map")
                    m->value = Compression::Compress(m->value);  // read inflated
                game_->Send(*m);
            }
        }
    }

    RawListener listener_;
    uint16_t server_port_;
    std::unique_ptr<RawPeer> game_, server_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

class OnlineLink : public testing::Test {
  protected:
    void TearDown() override {
        scene_.reset();
        if (server_) {
            server_->Stop();
            server_thread_.join();
            server_.reset();
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    void Open(uint16_t port, const std::string& identity) {
        static std::atomic<int> counter{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("tafl_online_link_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(dir_);
        scene_ = std::make_unique<OnlineScene>(OnlineScene::Options{port, dir_, identity});
    }

    void StartServer(uint16_t port, std::chrono::milliseconds grace = 30s) {
        ServerConfig config;
        config.port = port;
        config.assets = std::string(TAFL_SOURCE_DIR) + "/assets";
        config.map = "brandubh";
        config.grace = grace;
        config.seed = 11;
        server_ = std::make_unique<TaflServer>(config, [this](const std::string& line) {
            std::lock_guard g(log_lock_);
            server_log_.push_back(line);
        });
        server_->Start();
        server_thread_ = std::thread([this] { server_->Run(); });
    }

    bool ServerSaid(const std::string& fragment) {
        std::lock_guard g(log_lock_);
        for (const std::string& line : server_log_) {
            if (line.find(fragment) != std::string::npos)
                return true;
        }
        return false;
    }

    // Frames at the pace of real time (the server and the connection's retries run in real
    // time) until `done`, for at most `wait`.
    bool StepUntil(const std::function<bool()>& done, std::chrono::milliseconds wait = 8s) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            S().Driver().Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return true;
    }

    std::string Text(const std::string& path) {
        auto* label = S().Object(path).GetComponent<engine::Label>();
        return label ? label->text : "(no label)";
    }

    // The waiting overlay or the alias panel has something to say about the connection.
    bool Says(const std::string& path, const std::string& prefix) {
        return S().Shown(path) && StartsWith(Text(path), prefix);
    }

    OnlineScene& S() { return *scene_; }
    GameManager& Gm() { return scene_->Gm(); }
    LinkStatus Link() { return Gm().network->Link(); }

    std::filesystem::path dir_;
    std::unique_ptr<OnlineScene> scene_;
    std::unique_ptr<TaflServer> server_;
    std::thread server_thread_;
    std::mutex log_lock_;
    std::vector<std::string> server_log_;
};

TEST_F(OnlineLink, WithoutAServerEveryWaitSaysSoOffersARetryAndCancelsToTheMenu) {
    Open(PortWithNoListener(), "");
    ASSERT_TRUE(S().Shown("Alias"));
    S().Tap("Alias/Card/Field");
    S().Driver().Type("Ana");
    S().Tap("Alias/Card/OK");
    // Waiting for the next attempt: the panel says when it comes, and offers it now.
    ASSERT_TRUE(StepUntil([&] {
        return Says(kAliasStatus, "Cannot reach the server. Retrying in ");
    })) << Text(kAliasStatus);
    ASSERT_TRUE(S().Shown("Alias/Card/Retry"));
    S().Tap("Alias/Card/Retry");  // nobody there still: the panel keeps saying so
    ASSERT_TRUE(StepUntil([&] {
        return Says(kAliasStatus, "Cannot reach the server. Retrying in");
    })) << Text(kAliasStatus);
    S().Tap("Alias/Card/Cancel");
    EXPECT_FALSE(S().Shown("Alias"));
    EXPECT_TRUE(S().Shown("Menu"));

    S().Tap("Menu/Content/Column/Online/Play Online");
    EXPECT_EQ(Gm().state, State::Queue);
    ASSERT_TRUE(S().Shown("Loading"));
    EXPECT_TRUE(StartsWith(Text("Loading/Card/Text"), "Cannot reach the server."))
        << "at once, not \"Searching ...\": " << Text("Loading/Card/Text");
    EXPECT_TRUE(StepUntil([&] { return S().Shown("Loading/Card/Retry"); }));
    S().Tap("Loading/Card/Cancel");
    EXPECT_EQ(Gm().state, State::Menu);
    EXPECT_FALSE(S().Shown("Loading"));
    EXPECT_TRUE(S().Shown("Menu"));
}

TEST_F(OnlineLink, AServerStartedLaterIsFoundByTheRetriesAndTakesTheAliasOfferedMeanwhile) {
    const uint16_t port = PortWithNoListener();
    Open(port, "");
    S().Tap("Alias/Card/Field");
    S().Driver().Type("Ana");
    S().Tap("Alias/Card/OK");
    ASSERT_TRUE(StepUntil([&] { return Link().failures >= 1; }));
    ASSERT_TRUE(StepUntil([&] { return Says(kAliasStatus, "Cannot reach the server."); }));

    StartServer(port);
    ASSERT_TRUE(StepUntil([&] { return Gm().alias_registered; }, 12s))
        << "failures " << Link().failures << "; " << Text(kAliasStatus);
    EXPECT_FALSE(S().Shown("Alias"));
    EXPECT_EQ(Text(kAliasStatus), "");
    EXPECT_TRUE(ServerSaid("registered alias \"Ana\""));

    // A match on the connection the retries found.
    RawPeer bo = RawPeer::Connect(port);
    bo.Send({"connect", "id-bo"});
    bo.Send({"enterqueue", ""});
    S().Tap("Menu/Content/Column/Online/Play Online");
    ASSERT_TRUE(bo.ReadUntil("matchfound"));
    bo.Send({"matchfound", "confirm"});
    ASSERT_TRUE(StepUntil([&] { return Gm().state == State::Game && S().Shown("Game/Opponent"); }));
    EXPECT_EQ(Text("Game/Opponent/Name"), "Your opponent has no alias");
}

// A scripted server that can go away and come back on its port.
class Scripted {
  public:
    Scripted() : listener_(std::in_place), port_(listener_->Port()) {}
    uint16_t Port() const { return port_; }
    RawPeer& Peer() { return *peer_; }

    // The game's connection, its greeting read.
    void Accept() {
        std::optional<RawPeer> accepted = listener_->Accept(10s);
        ASSERT_TRUE(accepted);
        peer_ = std::make_unique<RawPeer>(std::move(*accepted));
        ASSERT_EQ(peer_->Read(), (Message{"connect", kIdentity}));
    }
    // The connection closes and every attempt is refused.
    void Leave() {
        peer_.reset();
        listener_.reset();
    }
    void Return() { listener_.emplace(port_); }

  private:
    std::optional<RawListener> listener_;
    uint16_t port_;
    std::unique_ptr<RawPeer> peer_;
};

class OnlineLinkScripted : public OnlineLink {
  protected:
    void OpenOnline() {
        Open(server_.Port(), kIdentity);
        server_.Accept();
        S().Driver().RunFor(1.05);
    }
    // Each message, then frames until a poll has taken it: one at a time, as a busy machine
    // may hand the game each in a poll of its own anyway.
    void Deliver(const std::vector<Message>& messages) {
        for (const Message& m : messages) {
            ASSERT_TRUE(server_.Peer().Send(m));
            const auto deadline = std::chrono::steady_clock::now() + 3s;
            while (!Gm().network->MessageReady() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(2ms);
            S().RunPastPoll();
        }
    }
    // Back on its port: the game's next attempt, made at once, finds it.
    void Return() {
        server_.Return();
        Gm().RetryConnection();
        server_.Accept();
        ASSERT_TRUE(StepUntil([&] { return Link().connections == 2; }));
        S().RunPastPoll();
    }
    // A match with the game as `team`, then the server goes away.
    void StartThenLeave(int team) {
        OpenOnline();
        S().Tap("Menu/Content/Column/Online/Play Online");
        ASSERT_EQ(server_.Peer().Read(), (Message{"enterqueue", ""}));
        Deliver({{"team", std::to_string(team)}, {"map", Compression::Compress(MapText())}});
        ASSERT_EQ(Gm().state, State::Game);
        S().SettleCamera();
        server_.Leave();
        ASSERT_TRUE(StepUntil([&] { return S().Shown(kNote); }));
    }

    Scripted server_;
};

TEST_F(OnlineLinkScripted, ALostConnectionWhileQueuedIsToldAndTheQueueJoinedAgainOnTheNextOne) {
    OpenOnline();
    S().Tap("Menu/Content/Column/Online/Play Online");
    ASSERT_EQ(server_.Peer().Read(), (Message{"enterqueue", ""}));
    EXPECT_EQ(Text("Loading/Card/Text"), "Searching ...");
    EXPECT_FALSE(S().Shown("Loading/Card/Retry"));

    server_.Leave();
    ASSERT_TRUE(StepUntil([&] { return Says("Loading/Card/Text", "Cannot reach the server."); }));
    EXPECT_TRUE(StepUntil([&] { return S().Shown("Loading/Card/Retry"); }));
    EXPECT_EQ(Gm().state, State::Queue);

    Return();
    EXPECT_EQ(server_.Peer().Read(), (Message{"enterqueue", ""})) << "queued again";
    EXPECT_EQ(Text("Loading/Card/Text"), "Searching ...");
    EXPECT_FALSE(S().Shown("Loading/Card/Retry"));
}

TEST_F(OnlineLinkScripted, NoMoveIsMadeWhileTheConnectionIsDownAndTheServersBoardIsLaidAgain) {
    StartThenLeave(1);
    EXPECT_TRUE(StartsWith(Text(kNote), "Connection lost. Reconnecting")) << Text(kNote);
    // The attackers' move reaches the server while this client is away: only the sync has it.
    Return();
    EXPECT_EQ(Text(kNote), "Connection lost. Reconnecting ...") << "until the server's board";
    Deliver({{"sync", ToJson(SyncInfo{"Game", 1, 1, BoardAfter({Move(3, 1, 1, 1)})})}});
    EXPECT_EQ(PiecePicture(S().Bm()), PictureAfter({Move(3, 1, 1, 1)}));
    EXPECT_EQ(Gm().current_team, 1);
    EXPECT_TRUE(Gm().AllowInteraction());
    EXPECT_EQ(Text(kNote), "");
    while (std::optional<Message> m = server_.Peer().Read(300ms, false))
        EXPECT_EQ(m->action, "confirm") << m->value;
    S().SettleCamera();
    S().Play(3, 4, 1, 4);
    EXPECT_EQ(server_.Peer().Read(), (Message{"makemove", ToJson(Move(3, 4, 1, 4))}));
}

TEST_F(OnlineLinkScripted, TapsOnTheBoardMoveNothingUntilTheServersBoardIsBack) {
    StartThenLeave(0);  // the attackers are on turn: this client's
    EXPECT_FALSE(Gm().AllowInteraction());
    const std::string before = PiecePicture(S().Bm());
    S().Play(3, 1, 1, 1);
    EXPECT_EQ(PiecePicture(S().Bm()), before);
    Return();
    EXPECT_FALSE(Gm().AllowInteraction()) << "connected, but the board may be behind";
    S().Play(3, 1, 1, 1);
    EXPECT_EQ(PiecePicture(S().Bm()), before);
    EXPECT_TRUE(server_.Peer().Quiet()) << "no move went out";
    Deliver({{"sync", ToJson(SyncInfo{"Game", 0, 0, BoardAfter({})})}});
    EXPECT_TRUE(Gm().AllowInteraction());
}

TEST_F(OnlineLinkScripted, AResignationWithoutAConnectionReachesTheServerOnTheNextOne) {
    StartThenLeave(1);
    S().Tap("Game/Resign");
    S().Tap("Resign Panel/Card/Yes");
    S().Driver().Step(2);
    EXPECT_EQ(S().Ui().game_result->text, "Defeat!");
    Return();
    EXPECT_EQ(server_.Peer().Read(), (Message{"matchend", "defeat"}));
    // The server still had the match when the connection came: it is not taken up again.
    engine::LogCapture log;
    Deliver({{"sync", ToJson(SyncInfo{"Game", 1, 0, BoardAfter({})})}});
    EXPECT_TRUE(log.Contains("Not restoring a match this client has resigned"));
    EXPECT_FALSE(Gm().game_active);
    Deliver({{"matchend", "defeat"}});
    EXPECT_EQ(Gm().state, State::Menu);
}

TEST_F(OnlineLinkScripted, AMatchTheServerNoLongerHoldsEndsWithAWordWhenNoBoardComes) {
    StartThenLeave(0);
    Return();
    EXPECT_EQ(Gm().state, State::Game);
    S().Driver().RunFor(10.6);
    EXPECT_EQ(Gm().state, State::Menu);
    EXPECT_TRUE(S().Shown("Menu"));
    EXPECT_FALSE(S().Shown("Game"));
    ASSERT_TRUE(S().Shown("Message"));
    EXPECT_EQ(Text("Message/Text"), "The match ended while you were away.");
}

// The real server: the game's connection fails under a running match, the opponent moves
// meanwhile, and the match goes on from the server's board once the game is back.
TEST_F(OnlineLink, AMatchGoesOnAfterTheConnectionFailedUnderIt) {
    StartServer(0);
    Relay relay(server_->Port());
    Open(relay.Port(), kIdentity);
    ASSERT_TRUE(relay.Join());
    RawPeer bo = RawPeer::Connect(server_->Port());
    bo.Send({"connect", "id-bo"});
    bo.Send({"register", "Bo"});
    bo.Send({"enterqueue", ""});
    ASSERT_TRUE(StepUntil([&] { return Link().Up(); }));
    S().Driver().RunFor(1.05);
    S().Tap("Menu/Content/Column/Online/Play Online");
    ASSERT_TRUE(bo.ReadUntil("matchfound"));
    bo.Send({"matchfound", "confirm"});
    ASSERT_TRUE(StepUntil([&] { return Gm().state == State::Game && S().Shown("Game/Opponent"); }));
    EXPECT_EQ(Text("Game/Opponent/Name"), "Opponent: Bo");
    S().SettleCamera();

    // Up to the opponent's turn; `played` is the server's record.
    std::vector<Move> played;
    const int team = Gm().player_team;
    if (team == 1) {
        played.push_back(Move(0, 3, 0, 1));
        bo.Send({"makemove", ToJson(played.back())});
        ASSERT_TRUE(StepUntil([&] { return Gm().AllowInteraction(); }));
        S().SettleCamera();
    }
    played.push_back(team == 1 ? Move(3, 4, 1, 4) : Move(0, 3, 0, 1));
    S().Play(played.back().from.x, played.back().from.y, played.back().to.x, played.back().to.y);
    ASSERT_EQ(bo.ReadUntil("makemove"), (Message{"makemove", ToJson(played.back())}));

    relay.Cut();
    ASSERT_TRUE(bo.ReadUntil("opponentgone")) << "the server saw the game go";
    ASSERT_TRUE(StepUntil([&] { return Says(kNote, "Connection lost. Reconnecting"); }));
    played.push_back(team == 1 ? Move(0, 1, 1, 1) : Move(3, 4, 1, 4));
    bo.Send({"makemove", ToJson(played.back())});
    bo.Send({"makemove", ToJson(played.back())});  // out of turn now: answered, so the first is in
    ASSERT_TRUE(bo.ReadUntil("waitmove"));

    ASSERT_TRUE(StepUntil([&] { return Link().connections == 2; }));
    ASSERT_TRUE(relay.Join());
    ASSERT_TRUE(StepUntil([&] { return Gm().AllowInteraction(); }));
    EXPECT_EQ(PiecePicture(S().Bm()), PictureAfter(played)) << "the move made while away";
    EXPECT_EQ(Text(kNote), "");
    EXPECT_TRUE(bo.ReadUntil("opponentback"));
}

}  // namespace

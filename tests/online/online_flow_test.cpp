// The game's side of the matchmaking conversation: the whole game scene, headless, with online
// play on, talking to a scripted server on a loopback socket. Every message goes the real way:
// frames in, the client's queue, the half-second poll, HandleResponse, frames out.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "boards/serialize.h"
#include "engine/core/engine.h"
#include "engine/core/keys.h"
#include "engine/core/log.h"
#include "engine/ui/label.h"
#include "match/game_manager.h"
#include "net/compression.h"
#include "net/identity_tag.h"
#include "net/message_encoder.h"
#include "net/move_json.h"
#include "net/network_manager.h"
#include "net/sync_info.h"
#include "presentation/visuals_manager.h"
#include "rules/board_fixtures.h"
#include "rules/components/board_manager.h"
#include "rules/rules_match.h"
#include "tests/net/raw_peer.h"
#include "tests/online/message_printer.h"
#include "tests/online/online_scene.h"
#include "tests/support/diagram_board.h"
#include "ui/ui_manager.h"

namespace {

using namespace std::chrono_literals;
using State = GameManager::PlayerState;
using Mode = GameManager::GameMode;
using Tafl::Move;

constexpr const char* kIdentity = "0f6c2d3e-8a41-4b7e-9c55-3e2a1d9b7f60";

// Nothing is checked here, so a test can also build a sync that must be refused, such as team 2 or
// side -1 on turn.
Message SyncMessage(const std::string& state, int team, int current, const std::string& board) {
    return {"sync", ToJson(SyncInfo{state, team, current, board})};
}

// Serves in both directions: as what the server delivers and as what a move sent by the game is
// compared with.
Message MoveMessage(const Move& move) {
    return {"makemove", ToJson(move)};
}

// One game scene and the server's end of its connection. A test that walks through a table calls
// TearDown and Open itself for each case; the listener outlives these restarts, so each new scene
// connects to the same port. The members are public because the functions kept in the tables work
// on the fixture from outside.
class OnlineFlow : public testing::Test {
  public:
    void SetUp() override { Open(kIdentity); }
    void TearDown() override {
        // The scene goes first, since it works in the folder that is removed next. The error code
        // keeps a failed removal from throwing out of the teardown.
        scene_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Starts a scene in a fresh folder and takes its connection. The "connect" message is read
    // here, so the next Read in a test gives what the game sent after it. A failed ASSERT leaves
    // only this function, not the test that called it.
    void Open(const std::string& identity) {
        static std::atomic<int> counter{0};
        // The process id separates test programs running side by side, the counter separates
        // repeated calls within one: the second folder of a process ends in "_1".
        dir_ = std::filesystem::temp_directory_path() /
               ("tafl_online_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        // A folder left by an earlier process that had the same id would bring its stored identity
        // along.
        std::filesystem::remove_all(dir_);
        scene_ =
            std::make_unique<OnlineScene>(OnlineScene::Options{server_.Port(), dir_, identity});
        // The connection may come in while the scene is still being built; it then waits in the
        // listener's backlog until it is accepted here.
        std::optional<RawPeer> accepted = server_.Accept();
        ASSERT_TRUE(accepted) << "the game connects at start-up";
        peer_ = std::make_unique<RawPeer>(std::move(*accepted));
        const auto first = peer_->Read();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->action, "connect");
        connect_value_ = first->value;
        scene_->Driver().RunFor(1.05);  // past the first poll
    }

    OnlineScene& S() { return *scene_; }
    GameManager& Gm() { return scene_->Gm(); }
    // A missing label gives a text that no test expects, so the comparison fails with a readable
    // message instead of following a null pointer.
    std::string Text(const std::string& path) {
        auto* label = S().Object(path).GetComponent<engine::Label>();
        return label ? label->text : "(no label)";
    }

    // The server sends `messages` in one write; frames run until the poll has taken them.
    void Deliver(const std::vector<Message>& messages) {
        MessageEncoder encoder;
        std::vector<uint8_t> bytes;
        for (const Message& m : messages) {
            const std::vector<uint8_t> frame = encoder.Encode(m);
            bytes.insert(bytes.end(), frame.begin(), frame.end());
        }
        ASSERT_TRUE(peer_->SendBytes(bytes));
        // The wait is in real time and steps no frame, so the messages stay in the client's queue
        // until RunPastPoll lets the game take them. With an empty `messages` nothing would arrive
        // and the assertion after the loop would fail.
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (!Gm().network->MessageReady() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
        ASSERT_TRUE(Gm().network->MessageReady()) << "the frames reach the game";
        scene_->RunPastPoll();
    }

    // Everything the game sent until it fell quiet.
    std::vector<Message> Replies() {
        // The 300 ms of silence are counted anew after each message, and a call ends only after
        // such a pause or a close. The `false` keeps empty "makemove" messages in the list, so a
        // stray one shows up in the comparison.
        std::vector<Message> got;
        while (std::optional<Message> m = peer_->Read(300ms, false))
            got.push_back(*m);
        return got;
    }

    // Queued by the menu's control, then matched with `team` on Brandubh.
    void StartMatch(int team) {
        // Plays the server's part from the queue to the board: "enterqueue" is awaited,
        // "matchfound" must be confirmed, then the side and the compressed map go out together.
        // The exact reads need an empty line beforehand, so replies from an earlier step must have
        // been read.
        S().Tap("Menu/Content/Column/Online/Play Online");
        ASSERT_EQ(peer_->Read(), (Message{"enterqueue", ""}));
        Deliver({{"matchfound", ""}});
        ASSERT_EQ(peer_->Read(), (Message{"matchfound", "confirm"}));
        Deliver({{"team", std::to_string(team)}, {"map", Compression::Compress(MapText())}});
        ASSERT_EQ(Gm().state, State::Game);
        // The camera comes to rest before a test presses squares of the board.
        S().SettleCamera();
    }

    RawListener server_;
    std::filesystem::path dir_;
    std::unique_ptr<OnlineScene> scene_;
    std::unique_ptr<RawPeer> peer_;
    std::string connect_value_;
};

// ---------------------------------------------------------------------------------------------
// Each action's replies, in order.

struct ReplyCase {
    const char* name;
    std::vector<Message> received;
    // Compared whole and in order; an empty list means the game must stay silent.
    std::vector<Message> replies;
    // Left empty where the replies alone decide the case.
    std::function<void(OnlineFlow&, GameManager&)> check;
};

TEST_F(OnlineFlow, EveryActionGetsItsRepliesInOrder) {
    // The same payload is used again under the action "Sync", so that only the letter case can be
    // the reason for ignoring it.
    const std::string queue = SyncMessage("Queue", 0, 0, "").value;
    // Most cases start from the menu and look at one message. Where several are listed they are
    // meant to leave one common state: neither "1x" nor "2" may become a side, so player_team
    // stays at -1, and "opponentback" must undo the absence that "opponentgone" began.
    const std::vector<ReplyCase> cases = {
        {"sync naming Queue, from the menu",
         {{"sync", queue}},
         {{"enterqueue", ""}, {"confirm", ""}},
         [](OnlineFlow& t, GameManager& gm) {
             EXPECT_EQ(gm.state, State::Queue);
             EXPECT_EQ(gm.mode, Mode::Online);
             EXPECT_TRUE(t.S().Shown("Loading"));
             EXPECT_EQ(t.S().Ui().loading_text->text, "Searching ...");
         }},
        {"sync naming Menu, in the menu",
         {SyncMessage("Menu", 0, 0, "")},
         {{"confirm", ""}},
         [](OnlineFlow&, GameManager& gm) {
             EXPECT_EQ(gm.state, State::Menu);
             EXPECT_EQ(gm.mode, Mode::Online);
         }},
        {"sync naming something else", {SyncMessage("Lobby", 0, 0, "")}, {{"confirm", ""}}, {}},
        {"empty makemove", {{"makemove", ""}}, {{"confirm", ""}}, {}},
        {"waitmove", {{"waitmove", "anything"}}, {{"confirm", ""}}, {}},
        {"matchfound", {{"matchfound", ""}}, {{"matchfound", "confirm"}}, {}},
        {"matchend in the menu",
         {{"matchend", "win"}},
         {{"confirm", ""}},
         [](OnlineFlow& t, GameManager& gm) {
             EXPECT_EQ(gm.state, State::Menu);
             EXPECT_FALSE(t.S().Shown("Game/Result")) << "no match, no result";
         }},
        {"register accepted",
         {{"register", "confirm"}},
         {},
         [](OnlineFlow&, GameManager& gm) { EXPECT_TRUE(gm.alias_registered); }},
        {"register refused",
         {{"register", "Alias is taken"}},
         {},
         [](OnlineFlow&, GameManager& gm) { EXPECT_FALSE(gm.alias_registered); }},
        {"team",
         {{"team", "1"}},
         {},
         [](OnlineFlow&, GameManager& gm) { EXPECT_EQ(gm.player_team, 1); }},
        {"unknown actions, case-sensitive",
         {{"hello", "there"}, {"Sync", queue}, {"MATCHFOUND", ""}, {"", ""}},
         {},
         [](OnlineFlow&, GameManager& gm) { EXPECT_EQ(gm.state, State::Menu); }},
        {"a team that is no team",
         {{"team", "1x"}, {"team", "2"}},
         {},
         [](OnlineFlow&, GameManager& gm) { EXPECT_EQ(gm.player_team, -1); }},
        {"the notices about the opponent, unanswered",
         {{"opponent", "Ana"}, {"opponentgone", "12"}, {"opponentback", ""}},
         {},
         [](OnlineFlow&, GameManager& gm) {
             EXPECT_EQ(gm.opponent.alias, "Ana");
             EXPECT_FALSE(gm.opponent.away);
         }},
        {"an absence that is no number of seconds",
         {{"opponentgone", "soon"}, {"opponentgone", "-3"}},
         {},
         [](OnlineFlow&, GameManager& gm) { EXPECT_FALSE(gm.opponent.away); }},
        {"a malformed move", {{"makemove", R"({"from":{"x":1}})"}}, {}, {}},
        {"a malformed sync", {{"sync", "[1,2]"}}, {}, {}},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case; otherwise the Queue state reached by the first case would
        // carry over into the second, which expects to start in the menu.
        TearDown();
        Open(kIdentity);
        Deliver(c.received);
        S().RunPastPoll();  // a second poll for anything the first left behind
        EXPECT_EQ(Replies(), c.replies);
        if (c.check)
            c.check(*this, Gm());
    }
}

TEST_F(OnlineFlow, AMessageThatCannotBeHandledEndsThePollAndTheRestWaitsForTheNext) {
    // Capturing starts before the delivery, because the test tells the two polls apart only by the
    // lines they log.
    engine::LogCapture log;
    Deliver({{"team", "attackers"}, {"waitmove", ""}});
    // Frames until the first poll has given up on the bad message, and no further.
    for (int i = 0; i < 120 && !log.Contains("Cannot handle \"team\""); ++i)
        S().Driver().Step();
    ASSERT_TRUE(log.Contains("Cannot handle \"team\""));
    // The second message arrived with the first but is still queued: its receipt is logged when a
    // poll takes it, and the failed poll stopped before that.
    EXPECT_FALSE(log.Contains("recv < waitmove"));
    // Quiet only listens on the socket and steps no frame, so the waiting message is not taken
    // meanwhile.
    EXPECT_TRUE(peer_->Quiet()) << "no reply to the failed message";
    S().RunPastPoll();
    EXPECT_TRUE(log.Contains("recv < waitmove"));
    EXPECT_EQ(Replies(), (std::vector<Message>{{"confirm", ""}}));
}

TEST_F(OnlineFlow, TheLogNamesThePlayerByTagAndMessagesByActionAndSizeUnlessDebugging) {
    // The board is sent along with a menu sync, which has no use for it, so that its name would
    // appear in the log if the value were written out.
    const Message sync = SyncMessage("Menu", 0, 0, MapText());
    const std::string size = std::to_string(sync.value.size());
    for (const engine::LogLevel level : {engine::LogLevel::Normal, engine::LogLevel::Debug}) {
        const bool debug = level == engine::LogLevel::Debug;
        SCOPED_TRACE(debug ? "with debug lines" : "without debug lines");
        // The old scene is closed before the capture begins and the new one opened after it, so
        // the log covers one session from its "connect" on.
        TearDown();
        engine::LogCapture log(level);
        Open(kIdentity);  // connects and announces the identity
        Deliver({sync, {"register", "confirm"}});
        // A single reply for two messages: the sync is confirmed, the answer to "register" is not.
        EXPECT_EQ(Replies(), (std::vector<Message>{{"confirm", ""}}));
        EXPECT_EQ(connect_value_, kIdentity) << "the server still gets it";

        // Checked at both levels: even with debug lines the identity stays out of the log.
        EXPECT_FALSE(log.Contains(kIdentity)) << "whoever has it can play as the player";
        EXPECT_TRUE(log.Contains("sent > connect, player " + IdentityTag(kIdentity)));
        EXPECT_TRUE(log.Contains("recv < sync, " + size + " bytes"));
        // The 7 bytes are the letters of "confirm"; the action's name is not counted.
        EXPECT_TRUE(log.Contains("recv < register, 7 bytes"));
        EXPECT_TRUE(log.Contains("sent > confirm, 0 bytes"));
        // Comparing with `debug` demands the line at the debug level and forbids it at the normal
        // one.
        EXPECT_EQ(log.Contains("recv < action: sync, value: " + sync.value), debug);
        EXPECT_EQ(log.Contains("recv < action: register, value: confirm"), debug);
        EXPECT_EQ(log.Contains("sent > action: confirm, value: "), debug);
        EXPECT_EQ(log.Contains("Brandubh"), debug) << "the board's text";
    }
}

// ---------------------------------------------------------------------------------------------
// The controls.

TEST_F(OnlineFlow, TheQueueIsJoinedAndLeftByTheMenuAndTheWaitingOverlay) {
    ASSERT_TRUE(S().Shown("Menu/Content/Column/Online/Play Online"));
    S().Tap("Menu/Content/Column/Online/Play Online");
    EXPECT_EQ(peer_->Read(), (Message{"enterqueue", ""}));
    EXPECT_EQ(Gm().state, State::Queue);
    EXPECT_EQ(Gm().mode, Mode::Online);
    EXPECT_TRUE(S().Shown("Loading"));
    EXPECT_EQ(S().Ui().loading_text->text, "Searching ...");

    S().Tap("Loading/Card/Cancel");
    // Cancelling takes effect at once: the state and the mode are back before the server has
    // answered anything.
    EXPECT_EQ(peer_->Read(), (Message{"leavequeue", ""}));
    EXPECT_EQ(Gm().state, State::Menu);
    EXPECT_EQ(Gm().mode, Mode::Local);
    EXPECT_FALSE(S().Shown("Loading"));
    EXPECT_TRUE(peer_->Quiet());
}

TEST_F(OnlineFlow, AFirstStartAsksForAnAliasUntilTheServerTakesOne) {
    // SetUp has already opened a scene with an identity; it is replaced by one that starts without
    // any, so the game has to make and store its own.
    TearDown();
    Open("");
    std::ifstream id(dir_ / "id");
    std::string stored;
    std::getline(id, stored);
    // The length of kIdentity too: 32 digits and 4 hyphens.
    EXPECT_EQ(stored.size(), 36u);
    EXPECT_EQ(connect_value_, stored) << "the new identity is announced";
    ASSERT_TRUE(S().Shown("Alias"));

    S().Tap("Alias/Card/Field");
    S().Driver().Type("Ana");
    S().Tap("Alias/Card/OK");
    EXPECT_EQ(peer_->Read(), (Message{"register", "Ana"}));
    Deliver({{"register", "Alias is taken"}});
    // Both the refusal and the acceptance come as "register"; only the value "confirm" closes the
    // panel, other text leaves it open for another try.
    EXPECT_TRUE(S().Shown("Alias")) << "a refusal keeps the panel";
    EXPECT_EQ(S().Ui().alias_text->color, S().Ui().red);
    EXPECT_FALSE(Gm().alias_registered);

    S().Tap("Alias/Card/Field");
    // One backspace for each letter of "Ana". The refused alias is still in the field, and without
    // these the next message would carry "AnaBo".
    for (int i = 0; i < 3; ++i)
        S().Driver().Key(engine::keys::kBackspace);
    S().Driver().Type("Bo");
    S().Tap("Alias/Card/OK");
    EXPECT_EQ(peer_->Read(), (Message{"register", "Bo"}));
    Deliver({{"register", "confirm"}});
    EXPECT_FALSE(S().Shown("Alias"));
    EXPECT_TRUE(Gm().alias_registered);
    EXPECT_EQ(Gm().alias, "Bo");
}

TEST_F(OnlineFlow, QuittingClosesTheConnectionWithoutAWord) {
    StartMatch(0);
    S().Driver().GetEngine().Quit();
    // Read gives nothing both on a timeout and on a close, so WaitClosed is needed to show that
    // the connection really ended. Probes are not skipped here, since even an empty "makemove"
    // would be a word.
    EXPECT_FALSE(peer_->Read(2000ms, false));
    EXPECT_TRUE(peer_->WaitClosed(500ms));
}

// ---------------------------------------------------------------------------------------------
// A match.

TEST_F(OnlineFlow, AMatchFromTheServerReplaysItsMovesAndSendsOnlyTheLocalOnes) {
    // The local player gets the defenders, so the opening move has to come from the server.
    StartMatch(1);
    EXPECT_EQ(Gm().mode, Mode::Online);
    EXPECT_EQ(Gm().player_team, 1);
    EXPECT_EQ(Gm().current_team, 0) << "the attackers open";
    EXPECT_FALSE(Gm().AllowInteraction());
    EXPECT_FALSE(S().Shown("Loading"));
    EXPECT_TRUE(S().Shown("Game"));

    Deliver({MoveMessage(Move(3, 1, 1, 1))});
    EXPECT_EQ(peer_->Read(), (Message{"confirm", ""})) << "answered before the move is shown";
    // The piece is still on its old square when the reply is already out; the board changes only
    // during the frames that follow.
    EXPECT_NE(S().Bm().GetPieceAt(3, 1), nullptr);
    // Enough game time for a received move to be shown and the turn to pass.
    S().Driver().RunFor(2.3);
    EXPECT_EQ(S().Bm().GetPieceAt(3, 1), nullptr);
    ASSERT_NE(S().Bm().GetPieceAt(1, 1), nullptr);
    EXPECT_EQ(Gm().current_team, 1);
    EXPECT_TRUE(peer_->Quiet()) << "a received move is never sent back";

    S().Play(3, 4, 1, 4);
    EXPECT_EQ(Gm().current_team, 0);
    // The local move goes through the same ToJson as the expected message, so origin and target
    // must match exactly.
    EXPECT_EQ(peer_->Read(), MoveMessage(Move(3, 4, 1, 4)));
    EXPECT_TRUE(peer_->Quiet()) << "sent once";
}

TEST_F(OnlineFlow, AnOnlineMatchHasNoHintNorUndo) {
    StartMatch(0);
    // The attackers open, so the controls below are hidden because the match is online and not
    // because the player is waiting.
    ASSERT_TRUE(Gm().AllowInteraction()) << "the player is on turn";
    S().Driver().Step();
    for (const char* control : {"Game/Hint", "Game/Undo", "Game/Redo"})
        EXPECT_FALSE(S().Shown(control)) << control;
    // The key and the direct call ask for a hint without the button, which is hidden.
    S().Driver().Key('h');
    Gm().AskHint();
    EXPECT_FALSE(Gm().HintThinking());
    EXPECT_EQ(S().Driver().GetEngine().Tasks().Outstanding(), 0u) << "no search started";
}

TEST_F(OnlineFlow, ReceivedMovesThatAreNotAcceptableNowAreDropped) {
    StartMatch(1);
    // The attackers are on turn, and each entry breaks one rule. From (3, 0) to (3, 2) the piece
    // on (3, 1) is in the way; (3, 4) belongs to the defenders; the row from (3, 0) to (0, 0) is
    // free, so only the corner exit forbids that target.
    const std::vector<std::pair<const char*, Move>> refused = {
        {"diagonal", Move(3, 1, 4, 2)},
        {"blocked", Move(3, 0, 3, 2)},
        {"the local player's piece", Move(3, 4, 1, 4)},
        {"an empty origin", Move(1, 1, 1, 2)},
        {"off the board", Move(3, 1, 3, -1)},
        {"onto a corner exit", Move(3, 0, 0, 0)},
    };
    engine::LogCapture log;
    // All refused moves are sent into the same match, so one picture serves them all, and a move
    // that slipped through would fail the later entries as well.
    const std::string before = PiecePicture(S().Bm());
    for (const auto& [name, move] : refused) {
        SCOPED_TRACE(name);
        Deliver({MoveMessage(move)});
        // The confirmation says that the message arrived, not that the move was accepted.
        EXPECT_EQ(peer_->Read(), (Message{"confirm", ""}));
        // As long as an accepted move is given elsewhere, so a piece that started to move late
        // would be noticed.
        S().Driver().RunFor(2.3);
        EXPECT_EQ(PiecePicture(S().Bm()), before);
        EXPECT_EQ(Gm().current_team, 0);
    }
    EXPECT_TRUE(log.Contains("Dropped a received move"));

    // A legal one still goes through, and one that comes in the local player's turn does not.
    Deliver({MoveMessage(Move(3, 1, 1, 1))});
    S().Driver().RunFor(2.3);
    EXPECT_EQ(Gm().current_team, 1);
    const std::string after = PiecePicture(S().Bm());
    // The attacker that has just moved goes one free square back along its row. The path is open,
    // so the turn is what stands against it.
    Deliver({MoveMessage(Move(1, 1, 2, 1))});
    S().Driver().RunFor(2.3);
    EXPECT_EQ(PiecePicture(S().Bm()), after);
    EXPECT_EQ(Gm().current_team, 1);
}

TEST_F(OnlineFlow, AMoveFromTheServerNeverMovesAPieceOfALocalMatch) {
    Gm().mode = Mode::Local;
    Gm().ToGame(Serialize::JsonToBoard(MapText()), 1.0f, -1);
    S().SettleCamera();
    const std::string before = PiecePicture(S().Bm());
    // The same move is accepted from the server in an online match on this board, so the refusal
    // here rests on the mode.
    Deliver({MoveMessage(Move(3, 1, 1, 1))});
    EXPECT_EQ(peer_->Read(), (Message{"confirm", ""}));
    S().Driver().RunFor(2.3);
    EXPECT_EQ(PiecePicture(S().Bm()), before);
}

struct EndCase {
    const char* name;
    std::function<void(OnlineFlow&)> end;
    // The last entry must be the "matchend" report, because its value is sent back as the server's
    // answer.
    std::vector<Message> sent;
    const char* banner;
    const char* reason;
};

TEST_F(OnlineFlow, TheLocalEndIsReportedOnceAfterTheMoveThatDecidedIt) {
    Tafl::Rules rules;
    // The diagram's rows run from the top down: the King in the second of seven rows stands on (0,
    // 5), and the corner above him is (0, 6).
    rules.corner_exit = true;
    // Defenders on turn; the King walks into the corner exit at the top left.
    const std::string board = Serialize::BoardToJson(*DiagramBoard(
        {"x.....x", "K......", ".......", "...t...", ".......", ".t.....", "x.....x"}, rules));
    // The cases differ in what precedes the report. The escape sends its move first, the
    // resignation on the own turn sends no move, and in the last case the King steps to (1, 5),
    // which passes the turn, before the player resigns.
    const std::vector<EndCase> cases = {
        {"the King escapes",
         [](OnlineFlow& t) { t.S().Play(0, 5, 0, 6); },
         {MoveMessage(Move(0, 5, 0, 6)), {"matchend", "win"}},
         "Victory!",
         "The King escaped"},
        {"resigned on the own turn",
         [](OnlineFlow& t) {
             t.S().Tap("Game/Resign");
             t.S().Tap("Resign Panel/Card/Yes");
         },
         {{"matchend", "defeat"}},
         "Defeat!",
         "Defender resigned"},
        {"resigned during the opponent's turn",
         [](OnlineFlow& t) {
             t.S().Play(0, 5, 1, 5);
             t.S().Tap("Game/Resign");
             t.S().Tap("Resign Panel/Card/Yes");
         },
         {MoveMessage(Move(0, 5, 1, 5)), {"matchend", "defeat"}},
         "Defeat!",
         "Defender resigned"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        Open(kIdentity);
        // A sync puts the game straight into a running match with the defenders local and on turn,
        // without going through the queue.
        Deliver({SyncMessage("Game", 1, 1, board)});
        ASSERT_EQ(peer_->Read(), (Message{"confirm", ""}));
        ASSERT_TRUE(Gm().AllowInteraction());
        c.end(*this);
        S().Driver().Step(2);
        // The full list is compared, so a second report or one sent ahead of the move fails.
        EXPECT_EQ(Replies(), c.sent);
        EXPECT_EQ(S().Ui().game_result->text, c.banner);
        EXPECT_EQ(S().Ui().game_reason->text, c.reason);
        // The server's answer while the result is still up: the session is back in the menu,
        // the result and its board stay.
        Deliver({{"matchend", c.sent.back().value}});
        // The server's "matchend" gets a confirmation only; the game must not answer it with
        // another report of its own.
        EXPECT_EQ(Replies(), (std::vector<Message>{{"confirm", ""}}));
        EXPECT_EQ(Gm().state, State::Menu);
        EXPECT_EQ(S().Ui().game_result->text, c.banner);
        EXPECT_TRUE(S().Shown("Game/Result"));
    }
}

struct ServerEndCase {
    const char* value;
    int player_team;
    // Follows from the two fields above: "win" names the player's own side, "defeat" the other
    // one, so a defeat of team 0 gives 1.
    int winner;
    const char* banner;
    bool opponent_gone;
    // A win without an absent opponent is put down to the other side's resignation, hence
    // "Defender resigned" for team 0.
    const char* reason;
};

TEST_F(OnlineFlow, AServerEndBeforeTheBoardEndsShowsTheServersResultAndTheMenu) {
    const std::vector<ServerEndCase> cases = {
        {"win", 0, 0, "Victory!", false, "Defender resigned"},
        {"win", 1, 1, "Victory!", true, "The opponent left the match"},
        {"defeat", 0, 1, "Defeat!", false, "Decided by the server"},
        {"defeat", 1, 0, "Defeat!", false, "Decided by the server"},
    };
    for (const ServerEndCase& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " for team " + std::to_string(c.player_team));
        TearDown();
        Open(kIdentity);
        StartMatch(c.player_team);
        ASSERT_TRUE(Gm().game_active);
        // The flag is set directly here; the way through the "opponentgone" notice has its own
        // test further down.
        if (c.opponent_gone)
            Gm().opponent.away = true;
        Deliver({{"matchend", c.value}});
        // A match ended by the server needs no "matchend" from the game, only the confirmation.
        EXPECT_EQ(Replies(), (std::vector<Message>{{"confirm", ""}})) << "and no report back";
        EXPECT_FALSE(Gm().game_active);
        EXPECT_EQ(Gm().winning_team, c.winner);
        EXPECT_EQ(Gm().state, State::Menu);
        EXPECT_EQ(Gm().player_team, -1);
        EXPECT_TRUE(S().Shown("Game/Result"));
        EXPECT_EQ(S().Ui().game_result->text, c.banner);
        EXPECT_EQ(S().Ui().game_reason->text, c.reason);
        // The final board stays with the result until Menu is pressed.
        S().Driver().RunFor(5.5);
        // (3, 3) is the middle square, still occupied because no move was played in this match.
        EXPECT_NE(VisualsManager::instance->GetPiece(3, 3), nullptr) << "the board is still there";
        EXPECT_TRUE(S().Shown("Game/Result"));
        S().Tap("Game/Result/Card/Menu");
        // Time for the return to the menu to finish, after which the pieces are cleared away.
        S().Driver().RunFor(1.1);
        EXPECT_EQ(VisualsManager::instance->GetPiece(3, 3), nullptr) << "the board is gone";
        EXPECT_TRUE(S().Shown("Menu"));
        EXPECT_FALSE(S().Shown("Game"));
    }
}

TEST_F(OnlineFlow, AServerEndThatNamesNoResultReturnsToTheMenuWithoutOne) {
    StartMatch(0);
    // Neither "win" nor "defeat": the message is confirmed and ends the match, but there is no
    // winner to show.
    Deliver({{"matchend", "abandoned"}});
    EXPECT_EQ(Replies(), (std::vector<Message>{{"confirm", ""}}));
    EXPECT_EQ(Gm().state, State::Menu);
    EXPECT_FALSE(S().Shown("Game"));
    EXPECT_FALSE(S().Shown("Game/Result"));
    EXPECT_TRUE(S().Shown("Menu"));
}

TEST_F(OnlineFlow, TheOpponentsAliasAndAbsenceStandAtTheTopOfTheGameScreen) {
    StartMatch(0);
    EXPECT_FALSE(S().Shown("Game/Opponent")) << "a server that names nobody: no label";
    // The alias has letters outside ASCII, so it also checks that UTF-8 reaches the label
    // unchanged.
    Deliver({{"opponent", "Þórunn"}});
    ASSERT_TRUE(S().Shown("Game/Opponent"));
    EXPECT_EQ(Text("Game/Opponent/Name"), "Opponent: Þórunn");
    EXPECT_EQ(Text("Game/Opponent/Note"), "");

    Deliver({{"opponentgone", "30"}});
    EXPECT_EQ(Text("Game/Opponent/Note"), "Opponent disconnected, waiting 30 s");
    // In 2.2 seconds two whole seconds run out, so 30 becomes 28.
    S().Driver().RunFor(2.2);
    EXPECT_EQ(Text("Game/Opponent/Note"), "Opponent disconnected, waiting 28 s");
    Deliver({{"opponentback", ""}});
    EXPECT_EQ(Text("Game/Opponent/Note"), "");
    // Told at any moment, the count starts at what the server said, not a second more.
    for (const double pause : {0.1, 0.37, 1.3, 0.05}) {
        // Pauses of different lengths let the notice fall at different points within a second,
        // where a tick already under way could shorten the first one.
        S().Driver().RunFor(pause);
        Deliver({{"opponentgone", "30"}});
        EXPECT_EQ(Text("Game/Opponent/Note"), "Opponent disconnected, waiting 30 s") << pause;
        Deliver({{"opponentback", ""}});
    }
    // An empty alias is still a notice: the label stays and says so, unlike at the start of the
    // test, where no notice had come.
    Deliver({{"opponent", ""}});
    EXPECT_EQ(Text("Game/Opponent/Name"), "Your opponent has no alias");
    // Nothing was read since the match started, so this covers all the notices sent above.
    EXPECT_EQ(Replies(), std::vector<Message>{}) << "notices are not answered";
    EXPECT_TRUE(Gm().AllowInteraction()) << "nor do they stop the match";
}

struct AwayCase {
    const char* name;
    std::vector<Message> notices;
    const char* end;
    // True only when the win arrives while the absence is still in force; a return or a defeat
    // clears the way for the ordinary reasons.
    bool stayed_away;
    const char* banner;
    const char* reason;
};

TEST_F(OnlineFlow, AWinWhileTheOpponentIsAwayIsKnownAsTheirStayingAway) {
    // The case that sets opponent_stayed_away has to stay last, because the next match after the
    // loop must have something to reset.
    const std::vector<AwayCase> cases = {
        {"gone and back, then a win",
         {{"opponentgone", "5"}, {"opponentback", ""}},
         "win",
         false,
         "Victory!",
         "Attacker resigned"},
        {"a win with nobody gone", {}, "win", false, "Victory!", "Attacker resigned"},
        {"gone, then a defeat",
         {{"opponentgone", "5"}},
         "defeat",
         false,
         "Defeat!",
         "Decided by the server"},
        {"gone, then the server's win",
         {{"opponentgone", "5"}},
         "win",
         true,
         "Victory!",
         "The opponent left the match"},
    };
    for (const AwayCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        Open(kIdentity);
        StartMatch(1);
        // Deliver waits for a message to arrive and would fail on an empty list.
        if (!c.notices.empty())
            Deliver(c.notices);
        Deliver({{"matchend", c.end}});
        EXPECT_EQ(Gm().opponent_stayed_away, c.stayed_away);
        EXPECT_EQ(S().Ui().game_result->text, c.banner);
        EXPECT_EQ(S().Ui().game_reason->text, c.reason);
    }
    // The next match starts without it.
    EXPECT_EQ(Replies(), (std::vector<Message>{{"confirm", ""}}));
    S().Tap("Game/Result/Card/Menu");
    S().Driver().RunFor(1.1);
    StartMatch(0);
    EXPECT_FALSE(Gm().opponent_stayed_away);
}

// ---------------------------------------------------------------------------------------------
// Restoring a match.

struct SyncCase {
    int team;
    int current_team;
};

TEST_F(OnlineFlow, ASyncRestoresTheMatchWithTheSideAndTheTurnOfTheServer) {
    const std::vector<Move> played = {Move(3, 1, 1, 1)};
    // One attacker move is played on this board, yet the cases below put either side on turn: the
    // turn is taken from the sync, not worked out from the moves.
    const std::string board = BoardAfter(played);
    // {1, 1} has to stay last: the presses after the loop go on in its scene and need the
    // defenders to be local and on turn.
    for (const SyncCase c : {SyncCase{0, 0}, SyncCase{0, 1}, SyncCase{1, 0}, SyncCase{1, 1}}) {
        SCOPED_TRACE("team " + std::to_string(c.team) + ", on turn " +
                     std::to_string(c.current_team));
        TearDown();
        Open(kIdentity);
        Deliver({SyncMessage("Game", c.team, c.current_team, board)});
        EXPECT_EQ(Replies(), (std::vector<Message>{{"confirm", ""}}));
        EXPECT_EQ(Gm().state, State::Game);
        EXPECT_EQ(Gm().mode, Mode::Online);
        EXPECT_EQ(Gm().player_team, c.team);
        EXPECT_EQ(Gm().current_team, c.current_team);
        EXPECT_EQ(Gm().AllowInteraction(), c.team == c.current_team);
        EXPECT_EQ(S().Bm().GetPieceAt(3, 1), nullptr);
        EXPECT_NE(S().Bm().GetPieceAt(1, 1), nullptr);
    }
    // The last case: the defenders, on turn, go on by presses.
    S().SettleCamera();
    S().Play(3, 4, 2, 4);
    EXPECT_EQ(peer_->Read(), MoveMessage(Move(3, 4, 2, 4)));
    EXPECT_EQ(Gm().current_team, 0);
}

TEST_F(OnlineFlow, ASyncDuringAMatchKeepsTheBoard) {
    StartMatch(0);
    // Kept to compare the pointer itself, so a new board with the same pieces would fail too.
    const Tafl::BoardPtr playing = S().Bm().board;
    // Side, turn and board all differ from the running match, so anything taken over would show in
    // one of the checks below.
    Deliver({SyncMessage("Game", 1, 1, BoardAfter({Move(3, 1, 1, 1)}))});
    EXPECT_EQ(Replies(), (std::vector<Message>{{"confirm", ""}}));
    EXPECT_EQ(S().Bm().board, playing);
    EXPECT_EQ(Gm().player_team, 0);
    EXPECT_EQ(Gm().current_team, 0);
}

TEST_F(OnlineFlow, ASyncNamingTheMenuOrTheQueueLeavesTheMatch) {
    StartMatch(0);
    Deliver({SyncMessage("Queue", 0, 0, "")});
    // Leaving the match this way sends no "matchend"; joining the queue comes before the
    // confirmation, as it does from the menu.
    EXPECT_EQ(Replies(), (std::vector<Message>{{"enterqueue", ""}, {"confirm", ""}}));
    EXPECT_EQ(Gm().state, State::Queue);
    EXPECT_EQ(VisualsManager::instance->GetPiece(3, 3), nullptr);
    EXPECT_TRUE(S().Shown("Menu"));
    EXPECT_TRUE(S().Shown("Loading"));

    // The side and the map are enough to start a match from the queue; "matchfound" is left out
    // here.
    Deliver({{"team", "1"}, {"map", Compression::Compress(MapText())}});
    ASSERT_EQ(Gm().state, State::Game);
    Deliver({SyncMessage("Menu", 0, 0, "")});
    EXPECT_EQ(Replies(), (std::vector<Message>{{"confirm", ""}}));
    EXPECT_EQ(Gm().state, State::Menu);
    EXPECT_FALSE(Gm().game_active);
    EXPECT_TRUE(S().Shown("Menu"));
    EXPECT_FALSE(S().Shown("Game"));
}

// ---------------------------------------------------------------------------------------------
// Boards that cannot be played.

struct BadBoardCase {
    const char* name;
    Message message;
};

TEST_F(OnlineFlow, AReceivedBoardThatIsRejectedStartsNoMatchAndIsLogged) {
    // The size asks for nine tiles and one is given. It is sound JSON, so it gets past the parser
    // and has to be refused for its contents.
    const std::string unsound =
        R"({"name":"Holes","width":3,"height":3,"tiles":[{"type":"Meadow","x":0,"y":0}]})";
    // The last two syncs carry a playable board, so only the number of the side or of the turn can
    // be the reason for the refusal.
    const std::vector<BadBoardCase> cases = {
        {"map that is no JSON", {"map", Compression::Compress("{\"name\":")}},
        {"map with missing tiles", {"map", Compression::Compress(unsound)}},
        {"map of the wrong shape", {"map", Compression::Compress("[1,2,3]")}},
        {"sync with no JSON board", SyncMessage("Game", 0, 0, "not a board")},
        {"sync with missing tiles", SyncMessage("Game", 1, 0, unsound)},
        {"sync with no team", SyncMessage("Game", 2, 0, MapText())},
        {"sync with no side on turn", SyncMessage("Game", 0, -1, MapText())},
    };
    for (const BadBoardCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        Open(kIdentity);
        engine::LogCapture log;
        Deliver({c.message});
        // A good sync is confirmed, a rejected one gets no answer at all.
        EXPECT_EQ(Replies(), std::vector<Message>{});
        EXPECT_EQ(Gm().state, State::Menu);
        EXPECT_TRUE(S().Shown("Menu"));
        EXPECT_TRUE(log.Contains("Cannot handle \"" + c.message.action + "\""));
    }
}

// Does without the fixture, whose Open insists on a connection from the game.
TEST(OnlineOff, NoSessionNoConnectionAndNoOnlineControls) {
    RawListener server;
    const auto dir =
        std::filesystem::temp_directory_path() / ("tafl_online_off_" + std::to_string(getpid()));
    {
        // The port belongs to a listener that really is waiting, so a connection attempted in
        // spite of the `false` would be caught by Accept below.
        OnlineScene scene({server.Port(), dir, "", false});
        scene.Driver().RunFor(1.5);
        EXPECT_EQ(scene.Gm().network, nullptr);
        EXPECT_FALSE(scene.Shown("Menu/Content/Column/Online"));
        EXPECT_FALSE(scene.Shown("Alias"));
        EXPECT_FALSE(server.Accept(300ms));
        EXPECT_FALSE(std::filesystem::exists(dir / "id")) << "no identity file is touched";
        // Called with no network object at all; the game has to stay in the menu rather than use
        // it.
        scene.Gm().EnterQueue();
        EXPECT_EQ(scene.Gm().state, State::Menu);
    }
    // The inner block has closed the scene by now, so nothing works in the folder any more.
    std::filesystem::remove_all(dir);
}

}  // namespace

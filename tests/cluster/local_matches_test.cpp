/*
 * Tests LocalMatches as two server processes would use it, both living in this program and joined
 * only through a Redis server. The fixture stores match 7, wires a LocalMatches to its own
 * connections for each side, and plays the coordinator by calling FromCoordinator. A test picks
 * moves on a Mirror, its own copy of the match, sends them through a FakeLink, and compares what
 * the links, the stored list and the lobby channel received. Replies and published messages arrive
 * only while RunUntil or Settle runs the shared io_context.
 */
#include "server/cluster/local_matches.h"

#include <random>

#include <gtest/gtest.h>
#include <asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "net/move_json.h"
#include "net/sync_info.h"
#include "server/cluster/cluster_keys.h"
#include "tests/cluster/redis_child.h"
#include "tests/server/server_harness.h"

namespace {

// A client's connection without a socket: messages are kept in the order they were sent, and both
// ways of closing merely turn Open false.
class FakeLink : public Link {
  public:
    FakeLink(uint64_t id, std::string who) : id_(id) { identity = std::move(who); }
    void Send(const Message& message, Clock::time_point) override { sent.push_back(message); }
    void Close(const std::string&) override { open_ = false; }
    void CloseWhenSent(const std::string&) override { open_ = false; }
    void Announce() override {}
    bool Open() const override { return open_; }
    uint64_t Id() const override { return id_; }
    const std::string& Peer() const override { return peer_; }
    const std::string& Address() const override { return peer_; }

    // Leaves out the team, sync and waitmove messages, so the result can be compared directly with
    // the moves played.
    std::vector<std::string> Moves() const {
        std::vector<std::string> moves;
        for (const Message& message : sent) {
            if (message.action == "makemove") {
                moves.push_back(message.value);
            }
        }
        return moves;
    }
    std::vector<Message> sent;

  private:
    uint64_t id_;
    std::string peer_ = "127.0.0.1:1";
    bool open_ = true;
};

// One process's matches with its own two Redis connections; it hears the coordinator's
// channel too, to see what a coordinator would be told.
struct Process {
    Process(asio::io_context& io, const RedisUrl& url, const MapCatalogue::Entry& map,
            ServerMetrics& metrics, const std::string& name)
        : commands(io.get_executor(), url),
          subscriber(io.get_executor(), url),
          matches(
              map, name,
              [this](const std::vector<std::string>& args, RedisConnection::ReplyFn done) {
                  return commands.Command(args, std::move(done));
              },
              [this](const std::string& channel, std::function<void()> subscribed) {
                  subscriber.Subscribe(channel, Heard(), std::move(subscribed));
              },
              [this](const std::string& channel) { subscriber.Unsubscribe(channel); },
              [this](const Link&, const Message& message) { forwarded.push_back(message); },
              [this](const std::string& line) { log.push_back(line); }, metrics) {
        commands.Connect([](bool) {}, [] {});
        subscriber.Connect([](bool) {}, [] {});
        subscriber.Subscribe(ClusterKeys::kLobby, Heard());
    }
    // The one handler serves all subscriptions. A channel that names no match is taken for the
    // lobby's, and its payload must be JSON, since parse throws on anything else.
    RedisConnection::MessageFn Heard() {
        return [this](const std::string& channel, const std::string& payload) {
            if (const std::optional<uint64_t> id = ClusterKeys::PlayedMatch(channel)) {
                matches.OnPlayed(*id, payload);
            } else {
                lobby.push_back(nlohmann::json::parse(payload));
            }
        };
    }

    // The connections stand before matches so that they are built first and outlive it: its
    // callbacks use them through this. For the same reason a Process must not be moved or copied.
    RedisConnection commands;
    RedisConnection subscriber;
    LocalMatches matches;
    // What LocalMatches passed on to the coordinator instead of handling it here; empty means it
    // dealt with everything itself.
    std::vector<Message> forwarded;
    std::vector<nlohmann::json> lobby;  // what the coordinator is told
    std::vector<std::string> log;
};

// Match 7 between an attacker held by process A and a defender held by process B.
class LocalMatchesTest : public testing::Test {
  protected:
    // Also called by hand, once for each case of the lagging replica test, so it replaces the
    // server, the connections and both processes. The two links are not remade.
    void SetUp() override {
        if (!RedisChild::Installed()) {
            GTEST_SKIP() << "redis-server is not installed (scripts/deps installs it)";
        }
        redis_ = std::make_unique<RedisChild>();
        std::string error;
        url_ = *RedisUrl::Parse(redis_->Url(), error);
        admin_ = std::make_unique<RedisConnection>(io_.get_executor(), url_);
        admin_->Connect([](bool) {}, [] {});
        // The match must be stored before the processes are told of it: without this key a move
        // goes to the coordinator instead of the list.
        Run({"HSET", ClusterKeys::Match(7), "attacker", "att", "defender", "def"});
        a_ = std::make_unique<Process>(io_, url_, Map(), metrics_, "a");
        b_ = std::make_unique<Process>(io_, url_, Map(), metrics_, "b");
    }

    const MapCatalogue::Entry& Map() const { return catalogue_.Find("brandubh"); }

    // Tells each process of its own player only. Both links having a message shows that the team
    // notes came through. A failed assertion here leaves just this helper, and the calling test
    // runs on.
    void Seat() {
        a_->matches.FromCoordinator(attacker_, {"team", "0"}, 7, 0);
        b_->matches.FromCoordinator(defender_, {"team", "1"}, 7, 1);
        ASSERT_TRUE(RunUntil([&] { return !attacker_->sent.empty() && !defender_->sent.empty(); }));
    }

    // Up to 600 rounds of 5 ms, so it gives up after about 3 s. The condition is checked before
    // each round and once more at the end.
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            io_.run_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Runs a while for what should not happen.
    void Settle() { io_.run_for(std::chrono::milliseconds(150)); }

    // Turns a reply by callback into a return value by running io_ until it is in. If none comes
    // in time the test fails and an empty value is returned.
    RedisValue Run(const std::vector<std::string>& args) {
        std::optional<RedisValue> reply;
        admin_->Command(args, [&](const std::optional<RedisValue>& r) { reply = r.value(); });
        EXPECT_TRUE(RunUntil([&] { return reply.has_value(); }));
        return reply.value_or(RedisValue{});
    }
    // The range 0 to -1 is the whole list in the order stored; a list that does not exist yet
    // gives no items.
    std::vector<std::string> StoredMoves() {
        std::vector<std::string> moves;
        for (const RedisValue& item : Run({"LRANGE", ClusterKeys::Moves(7), "0", "-1"}).items) {
            moves.push_back(item.text);
        }
        return moves;
    }
    // A move stored behind the processes' backs: not published.
    std::string Inject(Mirror& mirror) {
        // The mirror plays the move too, so it stays level with the list while the processes'
        // replicas fall behind.
        const Tafl::Move move = mirror.AnyLegalMove(rng_);
        mirror.Play(move);
        Run({"RPUSH", ClusterKeys::Moves(7), ToJson(move)});
        return ToJson(move);
    }
    // True means that the process took the move in hand, even if it refuses it later; false leaves
    // the message to the caller.
    bool Send(Process& process, const std::shared_ptr<FakeLink>& link, const std::string& value) {
        return process.matches.Take(link, {"makemove", value}, Link::Clock::now());
    }

    // Members are destroyed in reverse order, so the processes and the admin connection go before
    // the io_context they run on, and the server goes last.
    std::unique_ptr<RedisChild> redis_;
    asio::io_context io_;
    RedisUrl url_;
    std::unique_ptr<RedisConnection> admin_;
    MapCatalogue catalogue_{std::string(TAFL_SOURCE_DIR) + "/assets"};
    // Shared by both processes, so a refusal count is the sum over the two.
    ServerMetrics metrics_;
    std::unique_ptr<Process> a_, b_;
    std::shared_ptr<FakeLink> attacker_ = std::make_shared<FakeLink>(1, "att");
    std::shared_ptr<FakeLink> defender_ = std::make_shared<FakeLink>(2, "def");
    // The fixed seed makes every run draw from the same sequence.
    std::mt19937 rng_{3};
};

TEST_F(LocalMatchesTest, MovesCheckedWhereTheirPlayerIsAreStoredAndReachTheOpponentOnceInOrder) {
    Seat();
    Mirror mirror;
    std::vector<std::string> played;
    for (int i = 0; i < 8; ++i) {
        // Read before the mirror plays the move, because playing it passes the turn on.
        const bool attackers = mirror.Match().CurrentTeam() == 0;
        const Tafl::Move move = mirror.AnyLegalMove(rng_);
        mirror.Play(move);
        played.push_back(ToJson(move));
        ASSERT_TRUE(Send(attackers ? *a_ : *b_, attackers ? attacker_ : defender_, ToJson(move)));
        if (i % 2 == 1) {
            // The attackers answer a move once it is stored, which is before they are handed
            // it: A may not have heard of it yet and must read the list to check the answer.
            ASSERT_TRUE(RunUntil([&] { return StoredMoves().size() == size_t(i + 1); }));
            continue;
        }
        const std::shared_ptr<FakeLink>& other = attackers ? defender_ : attacker_;
        // The defender has had i / 2 + 1 moves by now: after move 4, the attackers' third, that is
        // 3.
        ASSERT_TRUE(RunUntil([&] { return other->Moves().size() == size_t(i / 2 + 1); }));
    }
    // The defenders' four moves were awaited only in the list, so their delivery to the attacker
    // is awaited here.
    ASSERT_TRUE(RunUntil([&] { return attacker_->Moves().size() == 4; }));
    // Gives a second delivery of the same move time to show up before the exact comparisons.
    Settle();
    EXPECT_EQ(StoredMoves(), played);
    std::vector<std::string> by_attackers, by_defenders;
    for (size_t i = 0; i < played.size(); ++i) {
        (i % 2 == 0 ? by_attackers : by_defenders).push_back(played[i]);
    }
    EXPECT_EQ(defender_->Moves(), by_attackers);
    EXPECT_EQ(attacker_->Moves(), by_defenders);
    // The coordinator hears each once, marked stored, with its place in the list.
    ASSERT_EQ(a_->lobby.size(), played.size());
    for (size_t i = 0; i < played.size(); ++i) {
        // The fallbacks differ from every expected value, so a missing field fails the comparison.
        // The first move has place 0.
        EXPECT_EQ(a_->lobby[i].value("stored", size_t(99)), i);
        EXPECT_EQ(a_->lobby[i].value("val", ""), played[i]);
        EXPECT_EQ(a_->lobby[i].value("id", ""), i % 2 == 0 ? "att" : "def");
        EXPECT_EQ(a_->lobby[i].value("n", ""), i % 2 == 0 ? "a" : "b");
        EXPECT_EQ(a_->lobby[i].value("m", 0), 7);
    }
    EXPECT_TRUE(a_->forwarded.empty());
    EXPECT_TRUE(b_->forwarded.empty());
}

// With two moves injected the attacker is on turn again, and with one the defender is; both may
// move although their replicas still show the starting board. In the middle case the attacker is a
// move too late and must be refused.
TEST_F(LocalMatchesTest, AReplicaThatLagsTheListReadsItAgainAndChecksTheMoveOnIt) {
    struct Case {
        int injected;  // moves stored behind the replicas' backs
        bool attacker_moves;
        bool stored;
    };
    for (const Case c : {Case{2, true, true}, Case{1, true, false}, Case{1, false, true}}) {
        SCOPED_TRACE(testing::Message()
                     << c.injected << " injected, attacker moves " << c.attacker_moves);
        // The later expectations need an empty list, so each case starts over with a new server
        // and new processes.
        SetUp();
        // The links still hold the previous case's messages, and with those Seat would return
        // before the new team notes had arrived.
        attacker_->sent.clear();
        defender_->sent.clear();
        Seat();
        Mirror mirror;
        std::vector<std::string> injected;
        for (int i = 0; i < c.injected; ++i) {
            injected.push_back(Inject(mirror));
        }
        Process& mover_process = c.attacker_moves ? *a_ : *b_;
        const std::shared_ptr<FakeLink>& mover = c.attacker_moves ? attacker_ : defender_;
        const std::shared_ptr<FakeLink>& other = c.attacker_moves ? defender_ : attacker_;
        const std::string move = ToJson(c.stored ? mirror.AnyLegalMove(rng_) : Tafl::Move{});
        const size_t seen = mover->sent.size();
        // The refused case repeats the injected move: on the lagging replica it is legal and in
        // turn, and only the list shows that the defenders are to move.
        ASSERT_TRUE(Send(mover_process, mover, c.stored ? move : injected.back()));
        if (c.stored) {
            ASSERT_TRUE(RunUntil([&] { return StoredMoves().size() == injected.size() + 1; }));
            EXPECT_EQ(StoredMoves().back(), move);
            // The opponent's process heard of a gap, read the list and handed on all it missed.
            ASSERT_TRUE(RunUntil([&] { return !other->Moves().empty(); }));
            EXPECT_EQ(other->Moves().back(), move);
        } else {
            ASSERT_TRUE(RunUntil([&] { return mover->sent.size() > seen; }));
            EXPECT_EQ(mover->sent.back().action, "waitmove");
            Settle();
            // The repeated move must not have been stored a second time.
            EXPECT_EQ(StoredMoves(), injected);
        }
    }
}

TEST_F(LocalMatchesTest, RefusedMovesAreAnsweredAsTheLobbyAnswersThem) {
    Seat();
    Mirror mirror;
    const size_t before = defender_->sent.size();
    // The mirror is at the start, so this is a legal move of the attackers, sent by the defender.
    ASSERT_TRUE(Send(*b_, defender_, ToJson(mirror.AnyLegalMove(rng_))));  // out of turn
    ASSERT_TRUE(RunUntil([&] { return defender_->sent.size() > before; }));
    EXPECT_EQ(defender_->sent.back().action, "waitmove");
    // Unlike a move out of turn, an illegal or malformed one gets no answer; the refusal counters
    // are the only trace of it.
    ASSERT_TRUE(Send(*a_, attacker_, ToJson(mirror.AnIllegalMove())));
    ASSERT_TRUE(Send(*a_, attacker_, R"({"from":1})"));
    Settle();
    EXPECT_EQ(metrics_.Refusals(Refusal::MoveOutOfTurn), 1u);
    EXPECT_EQ(metrics_.Refusals(Refusal::MoveIllegal), 1u);
    EXPECT_EQ(metrics_.Refusals(Refusal::MoveMalformed), 1u);
    EXPECT_EQ(attacker_->sent.size(), 1u);  // its team, nothing more
    EXPECT_EQ(defender_->sent.size(), before + 1);
    EXPECT_TRUE(StoredMoves().empty());
    EXPECT_TRUE(a_->lobby.empty());
    EXPECT_TRUE(a_->forwarded.empty());
    // Still on: a legal move goes through.
    ASSERT_TRUE(Send(*a_, attacker_, ToJson(mirror.AnyLegalMove(rng_))));
    EXPECT_TRUE(RunUntil([&] { return defender_->Moves().size() == 1; }));
}

TEST_F(LocalMatchesTest, TheMovesOfAMatchNoLongerRunningGoToTheCoordinator) {
    Seat();
    // The match ends behind the back of A, which still holds its replica and learns of the end
    // only when it tries to store the move.
    Run({"DEL", ClusterKeys::Match(7)});
    Mirror mirror;
    // The leading space is still valid JSON but would vanish if the move were parsed and written
    // out again, so it shows that the original text is forwarded.
    const std::string move = " " + ToJson(mirror.AnyLegalMove(rng_));
    ASSERT_TRUE(Send(*a_, attacker_, move));
    ASSERT_TRUE(RunUntil([&] { return !a_->forwarded.empty(); }));
    EXPECT_EQ(a_->forwarded[0].action, "makemove");
    EXPECT_EQ(a_->forwarded[0].value, move);  // as the client sent it
    EXPECT_TRUE(StoredMoves().empty());
    // The match is forgotten here: what follows goes straight on.
    EXPECT_FALSE(Send(*a_, attacker_, move));
}

TEST_F(LocalMatchesTest, ASyncIsAnsweredFromTheListAndTheNotesHeldMeanwhileFollowIt) {
    Mirror mirror;
    // Three moves, by attackers, defenders and attackers, leave the defender on turn, hence
    // current_team 1 below.
    for (int i = 0; i < 3; ++i) {
        Inject(mirror);
    }
    // B has not heard of the match before. The message carries only the state; the board and the
    // turn have to come from the stored list.
    b_->matches.FromCoordinator(defender_, {"sync", R"({"state":"Game"})"}, 7, 1);
    // No match id and team -1 mark a note that seats nobody. It arrives while the list is still
    // being read and must not overtake the sync.
    b_->matches.FromCoordinator(defender_, {"opponent", "Ann"}, std::nullopt, -1);
    ASSERT_TRUE(RunUntil([&] { return defender_->sent.size() == 2; }));
    ASSERT_EQ(defender_->sent[0].action, "sync");
    const SyncInfo sync = SyncInfoFromJson(defender_->sent[0].value);
    EXPECT_EQ(sync.state, "Game");
    EXPECT_EQ(sync.team, 1);
    EXPECT_EQ(sync.current_team, 1);
    EXPECT_EQ(sync.board, mirror.BoardText());
    EXPECT_EQ(defender_->sent[1].action, "opponent");
    // It plays on from there.
    ASSERT_TRUE(Send(*b_, defender_, ToJson(mirror.AnyLegalMove(rng_))));
    EXPECT_TRUE(RunUntil([&] { return StoredMoves().size() == 4; }));
}

TEST_F(LocalMatchesTest, ANewBoardsNotesComeBeforeTheMovesStoredWhileItsReplicaWasRead) {
    a_->matches.FromCoordinator(attacker_, {"team", "0"}, 7, 0);
    ASSERT_TRUE(RunUntil([&] { return !attacker_->sent.empty(); }));
    Mirror mirror;
    const Tafl::Move first = mirror.AnyLegalMove(rng_);
    // B is not yet told of the match when this move is published, so it can learn of it only from
    // the list.
    ASSERT_TRUE(Send(*a_, attacker_, ToJson(first)));
    ASSERT_TRUE(RunUntil([&] { return StoredMoves().size() == 1; }));
    // B hears of the match only now, as a loaded coordinator may tell it: its replica reads a
    // list that holds a move already, and the notes of the start wait meanwhile.
    b_->matches.FromCoordinator(defender_, {"team", "1"}, 7, 1);
    // io_ does not run between these calls, so B cannot have finished reading the list before the
    // last note is in.
    b_->matches.FromCoordinator(defender_, {"map", "m"}, std::nullopt, -1);
    b_->matches.FromCoordinator(defender_, {"waitmove", ""}, std::nullopt, -1);
    b_->matches.FromCoordinator(defender_, {"opponent", "Ann"}, std::nullopt, -1);
    // Four notes and the one stored move.
    ASSERT_TRUE(RunUntil([&] { return defender_->sent.size() == 5; }));
    std::vector<std::string> actions;
    for (const Message& message : defender_->sent) {
        actions.push_back(message.action);
    }
    EXPECT_EQ(actions,
              (std::vector<std::string>{"team", "map", "waitmove", "opponent", "makemove"}));
    EXPECT_EQ(defender_->sent.back().value, ToJson(first));
    // Waits for a possible repeat: the move must reach the defender exactly once.
    Settle();
    EXPECT_EQ(defender_->Moves(), std::vector<std::string>{ToJson(first)});
}

}  // namespace

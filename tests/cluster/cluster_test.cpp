// Several tafl-server processes sharing a real redis-server, all on loopback.
#include <signal.h>

#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "net/move_json.h"
#include "net/sync_info.h"
#include "tests/cluster/haproxy_child.h"
#include "tests/cluster/redis_child.h"
#include "tests/net/raw_peer.h"
#include "tests/server/server_harness.h"
#include "tools/load/server_child.h"

namespace {

using Millis = RawPeer::Millis;

// Gives each test its own Redis and the steps to build a cluster on it: start processes, pair two
// players, play moves and resume after a loss. Tests keep a Mirror, a local match that plays the
// same moves as the servers. It supplies legal and illegal moves and the board text that a resumed
// player must be sent, so it has to advance exactly when the servers do.
class ClusterTest : public testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so redis_ may stay null in that case.
        if (!RedisChild::Installed()) {
            GTEST_SKIP() << "redis-server is not installed (scripts/deps installs it)";
        }
        redis_ = std::make_unique<RedisChild>();
    }

    // A process of the cluster; the first one started leads it.
    std::unique_ptr<ServerChild> StartProcess() {
        // All peers connect from the same loopback address, so the two limits are set to 0 to keep
        // them from getting in the way. The grace period of 10 is the upper bound that the haproxy
        // test checks.
        auto child = std::make_unique<ServerChild>(
            TAFL_SERVER_BINARY,
            std::vector<std::string>{"--redis", redis_->Url(), "--grace", "10", "--seed", "7",
                                     "--max-connections-per-address", "0",
                                     "--max-new-players-per-minute", "0"});
        EXPECT_TRUE(child->WaitForLine("connected to Redis", Millis(5000)));
        // Waiting for the first process to lead before another starts fixes who the leader is. The
        // tests that kill or stop "one" as the leader depend on this order.
        if (processes_ == 0) {
            EXPECT_TRUE(child->WaitForLine("leading the cluster", Millis(5000)));
        }
        ++processes_;
        return child;
    }

    // The identity goes out first, and no answer is awaited. Callers that need to know the server
    // has taken it wait for a later message.
    static std::unique_ptr<RawPeer> Join(uint16_t port, const std::string& identity) {
        auto peer = std::make_unique<RawPeer>(RawPeer::Connect(port));
        peer->Send({"connect", identity});
        return peer;
    }

    // Connects again until the cluster answers with the match's "sync" (the process may still
    // be finding Redis or its coordinator).
    static std::unique_ptr<RawPeer> Resume(uint16_t port, const std::string& identity,
                                           SyncInfo& sync) {
        // An attempt takes up to 1.5 seconds of waiting plus 200 ms of pause, so about five fit
        // into the 8 seconds. A peer without a "sync" is dropped at the end of its round, and the
        // next one connects afresh.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (std::chrono::steady_clock::now() < deadline) {
            std::unique_ptr<RawPeer> peer = Join(port, identity);
            if (std::optional<Message> reply = peer->ReadUntil("sync", Millis(1500))) {
                sync = SyncInfoFromJson(reply->value);
                return peer;
            }
            std::this_thread::sleep_for(Millis(200));
        }
        // Callers must check for null before they use the peer, and sync is then left unchanged.
        return nullptr;
    }

    // The identities are kept beside the connections because a player whose connection is lost can
    // resume only under the same one.
    struct Players {
        std::unique_ptr<RawPeer> attacker, defender;
        std::string attacker_id, defender_id;
    };

    // "a" and "b" connected to the two ports, queued, paired and accepted.
    static Players Pair(uint16_t port_a, uint16_t port_b) {
        std::unique_ptr<RawPeer> a = Join(port_a, "player-a");
        std::unique_ptr<RawPeer> b = Join(port_b, "player-b");
        // The alias is confirmed before either player enters the queue, so it is settled by the
        // time b is told about its opponent.
        EXPECT_TRUE(a->Send({"register", "Ann"}));
        EXPECT_TRUE(a->ReadUntil("register").has_value());
        a->Send({"enterqueue", ""});
        b->Send({"enterqueue", ""});
        // A pairing needs the confirmation of both sides, and the "team" messages are read only
        // after both were sent.
        for (RawPeer* peer : {a.get(), b.get()}) {
            EXPECT_TRUE(peer->ReadUntil("matchfound").has_value());
            peer->Send({"matchfound", "confirm"});
        }
        const std::optional<Message> team_a = a->ReadUntil("team");
        const std::optional<Message> team_b = b->ReadUntil("team");
        EXPECT_TRUE(team_a && team_b);
        EXPECT_TRUE(b->ReadUntil("opponent").has_value());
        Players players;
        // The server hands out the sides, so either player may attack. "0" is the attackers' team.
        const bool a_attacks = team_a && team_a->value == "0";
        // The same flag steers both lines, so a and b are each moved from exactly once. Both are
        // empty afterwards.
        players.attacker = a_attacks ? std::move(a) : std::move(b);
        players.defender = a_attacks ? std::move(b) : std::move(a);
        players.attacker_id = a_attacks ? "player-a" : "player-b";
        players.defender_id = a_attacks ? "player-b" : "player-a";
        return players;
    }

    // `count` legal moves, each sent by the side on turn and seen once by the other.
    void PlayMoves(Players& players, Mirror& mirror, int count) {
        // Stops early when the mirrored match ends, so fewer than count moves may be played. The
        // function returns void because the ASSERT macros below need that.
        for (int i = 0; i < count && mirror.Match().Active(); ++i) {
            const bool attackers = mirror.Match().CurrentTeam() == 0;
            RawPeer& mover = attackers ? *players.attacker : *players.defender;
            RawPeer& other = attackers ? *players.defender : *players.attacker;
            const Tafl::Move move = mirror.AnyLegalMove(rng_);
            // A fatal failure here ends this helper but not the test that called it.
            ASSERT_TRUE(mover.Send(MoveMessage(move)));
            const std::optional<Message> relayed = other.ReadUntil("makemove");
            ASSERT_TRUE(relayed.has_value()) << "move " << i << " was not relayed";
            EXPECT_EQ(relayed->value, ToJson(move));
            // The mirror advances only after the other side has received the move. Until then a
            // lost move leaves it at the last position known to be shared.
            mirror.Play(move);
        }
    }

    // What a mover hears back for a move out of turn, then an illegal one, then a malformed
    // one (each followed by a legal move, relayed).
    std::vector<std::string> Refusals(Players& players, Mirror& mirror) {
        std::vector<std::string> heard;
        PlayMoves(players, mirror, 2);
        const bool attackers = mirror.Match().CurrentTeam() == 0;
        RawPeer& on_turn = attackers ? *players.attacker : *players.defender;
        RawPeer& waiting = attackers ? *players.defender : *players.attacker;
        // The mirror offers a move for the side on turn, and the waiting side sends it. The
        // refusal is therefore about the turn and not about the move.
        waiting.Send(MoveMessage(mirror.AnyLegalMove(rng_)));
        on_turn.Send(MoveMessage(mirror.AnIllegalMove()));
        on_turn.Send({"makemove", R"({"from":{"x":1}})"});
        // Each peer is read until it has been silent for 400 ms, the waiting one first. The "|"
        // closes a peer's part, so {"waitmove", "|", "|"} means that the waiting side heard one
        // message and the side on turn none.
        for (RawPeer* peer : {&waiting, &on_turn}) {
            while (std::optional<Message> message = peer->Read(Millis(400))) {
                heard.push_back(message->action);
            }
            heard.push_back("|");
        }
        // Neither refused move was played on the mirror. These two moves get through only if the
        // server's board did not change either and both connections are still open.
        PlayMoves(players, mirror, 2);
        return heard;
    }

    // The processes are locals of the test bodies, so they are stopped before the Redis they use
    // goes away with the fixture.
    std::unique_ptr<RedisChild> redis_;
    int processes_ = 0;
    // The fixed seed makes the choice of moves repeatable from run to run.
    std::mt19937 rng_{11};
};

TEST_F(ClusterTest, PlayersOnTwoProcessesArePairedAndOnlyLegalMovesAreRelayed) {
    std::unique_ptr<ServerChild> one = StartProcess();
    std::unique_ptr<ServerChild> two = StartProcess();
    Players players = Pair(one->Port(), two->Port());
    Mirror mirror;
    PlayMoves(players, mirror, 4);
    // Out of turn: answered with waitmove; illegal: relayed to nobody.
    players.defender->Send(MoveMessage(mirror.AnyLegalMove(rng_)));
    // Four moves have been played, so the attackers are on turn again and the defender is out of
    // turn.
    EXPECT_TRUE(players.defender->ReadUntil("waitmove").has_value());
    players.attacker->Send(MoveMessage(mirror.AnIllegalMove()));
    // Silence can be shown only for a limited time. The moves after it confirm that the illegal
    // one did not disturb the match.
    EXPECT_TRUE(players.defender->Quiet(Millis(300)));
    PlayMoves(players, mirror, 4);
    // The leader plays each stored move as it hears it and stores none of them again.
    for (const ServerChild* process : {one.get(), two.get()}) {
        // Counted after all eight moves, so a process that stored a move twice or fell behind at
        // any point would show up in its log.
        EXPECT_EQ(process->CountLines("this board lags the stored one"), 0u);
        EXPECT_EQ(process->CountLines("match store refused a write"), 0u);
    }
}

TEST_F(ClusterTest, PlayersOfAKilledProcessResumeTheirMatchOnAnother) {
    std::unique_ptr<ServerChild> one = StartProcess();  // leads, and holds both players
    std::unique_ptr<ServerChild> two = StartProcess();
    // Both players sit on the leader, so the kill takes their connections and the leadership at
    // once. What the second process knows of the match cannot come from a player's connection.
    Players players = Pair(one->Port(), one->Port());
    Mirror mirror;
    PlayMoves(players, mirror, 5);

    ::kill(one->Pid(), SIGKILL);
    SyncInfo attacker_sync, defender_sync;
    players.attacker = Resume(two->Port(), players.attacker_id, attacker_sync);
    players.defender = Resume(two->Port(), players.defender_id, defender_sync);
    ASSERT_TRUE(players.attacker && players.defender);
    // The takeover must precede the "sync" answers that Resume has already received, so a short
    // wait for the log line is enough.
    EXPECT_TRUE(two->WaitForLine("taken over after 5 moves", Millis(100)));
    for (const SyncInfo* sync : {&attacker_sync, &defender_sync}) {
        EXPECT_EQ(sync->state, "Game");
        // Five moves is an odd number, so the defenders are on turn. A takeover that lost the last
        // move would show the attackers here.
        EXPECT_EQ(sync->current_team, mirror.Match().CurrentTeam());
        EXPECT_EQ(sync->board, mirror.BoardText());
    }
    EXPECT_EQ(attacker_sync.team, 0);
    EXPECT_EQ(defender_sync.team, 1);
    PlayMoves(players, mirror, 4);
}

TEST_F(ClusterTest, APlayerWhoseProcessDiedComesBackThroughHaproxyWithinTheGracePeriod) {
    if (!HaproxyChild::Installed()) {
        GTEST_SKIP() << "haproxy is not installed (scripts/deps installs it)";
    }
    std::unique_ptr<ServerChild> one = StartProcess();  // leads
    std::unique_ptr<ServerChild> two = StartProcess();
    // Needs both ports, so the two processes must be running before the proxy starts.
    HaproxyChild front({two->Port(), one->Port()});  // two while it lives, then one
    // player-a connects straight to one and player-b through the proxy to two. Killing two then
    // cuts off b alone, while the leader survives.
    Players players = Pair(one->Port(), front.Port());
    Mirror mirror;
    PlayMoves(players, mirror, 3);
    const bool a_attacks = players.attacker_id == "player-a";
    // These are references into players, so assigning to moved below also puts the new connection
    // where PlayMoves looks for it. Which side a plays is known only after pairing.
    std::unique_ptr<RawPeer>& stayed = a_attacks ? players.attacker : players.defender;
    std::unique_ptr<RawPeer>& moved = a_attacks ? players.defender : players.attacker;

    ::kill(two->Pid(), SIGKILL);
    const std::optional<Message> gone = stayed->ReadUntil("opponentgone", Millis(6000));
    ASSERT_TRUE(gone.has_value());
    // The value is the number of seconds left to come back, above 0 and at most the 10 given with
    // --grace.
    EXPECT_GT(std::stoi(gone->value), 0);
    EXPECT_LE(std::stoi(gone->value), 10);
    SyncInfo sync;
    // The address is the same as before, but the proxy now has to reach one. The new connection
    // must arrive within the grace period for the match to go on.
    moved = Resume(front.Port(), a_attacks ? players.defender_id : players.attacker_id, sync);
    ASSERT_TRUE(moved);
    EXPECT_EQ(sync.board, mirror.BoardText());
    EXPECT_EQ(sync.current_team, mirror.Match().CurrentTeam());
    EXPECT_TRUE(stayed->ReadUntil("opponentback").has_value());
    PlayMoves(players, mirror, 3);
}

TEST_F(ClusterTest, ALeaderToldToStopHandsItsMatchesOnAndItsPlayersResume) {
    std::unique_ptr<ServerChild> one = StartProcess();  // leads
    std::unique_ptr<ServerChild> two = StartProcess();
    Players players = Pair(one->Port(), two->Port());
    Mirror mirror;
    PlayMoves(players, mirror, 2);
    const bool a_attacks = players.attacker_id == "player-a";
    // The player on the leader is the one who loses the connection. The other stays connected to
    // two, and the later moves reuse that old connection.
    std::unique_ptr<RawPeer>& on_one = a_attacks ? players.attacker : players.defender;

    ::kill(one->Pid(), SIGTERM);
    // SIGTERM lets the process finish its work, unlike the SIGKILL of the other tests. It must
    // close its players' connections and log that it gives up the lead.
    EXPECT_TRUE(on_one->WaitClosed(Millis(3000)));
    EXPECT_TRUE(one->WaitForLine("giving up the lead", Millis(1000)));
    // Fatal on failure, since resuming makes sense only once the second process leads.
    ASSERT_TRUE(two->WaitForLine("leading the cluster", Millis(5000)));
    SyncInfo sync;
    on_one = Resume(two->Port(), a_attacks ? players.attacker_id : players.defender_id, sync);
    ASSERT_TRUE(on_one);
    EXPECT_EQ(sync.board, mirror.BoardText());
    PlayMoves(players, mirror, 2);
}

TEST_F(ClusterTest, MatchesOutliveARedisRestartOnTheirCoordinator) {
    std::unique_ptr<ServerChild> one = StartProcess();
    std::unique_ptr<ServerChild> two = StartProcess();
    Players players = Pair(one->Port(), two->Port());
    Mirror mirror;
    PlayMoves(players, mirror, 3);

    // The stored matches are gone after this, so the boards checked below have to come from what a
    // process kept in its own memory.
    redis_->Restart();  // comes back empty
    // Without Redis no process can serve: every connection is closed.
    EXPECT_TRUE(players.attacker->WaitClosed(Millis(3000)));
    EXPECT_TRUE(players.defender->WaitClosed(Millis(3000)));
    SyncInfo attacker_sync, defender_sync;
    // The two come back through fixed ports whatever side each was given, so a player may land on
    // another process than before.
    players.attacker = Resume(two->Port(), players.attacker_id, attacker_sync);
    players.defender = Resume(one->Port(), players.defender_id, defender_sync);
    ASSERT_TRUE(players.attacker && players.defender);
    // The process that led before must lead again, because it is the one that still has the match.
    EXPECT_TRUE(one->WaitForLine("leading the cluster again", Millis(100)));
    EXPECT_EQ(attacker_sync.board, mirror.BoardText());
    EXPECT_EQ(defender_sync.board, mirror.BoardText());
    EXPECT_EQ(defender_sync.current_team, mirror.Match().CurrentTeam());
    PlayMoves(players, mirror, 3);
}

TEST_F(ClusterTest, AnAliasOutlivesTheProcessThatLedWhenItWasRegistered) {
    std::unique_ptr<ServerChild> one = StartProcess();  // leads
    std::unique_ptr<ServerChild> two = StartProcess();
    std::unique_ptr<RawPeer> ann = Join(two->Port(), "ann-id");
    ann->Send({"register", "Ann"});
    // value_or turns a missing reply into an empty message, so the comparison fails cleanly
    // instead of reading an empty optional.
    ASSERT_EQ(ann->ReadUntil("register").value_or(Message{}).value, "confirm");

    ::kill(one->Pid(), SIGKILL);
    // The lead passes on only after the loss of the old leader is noticed, hence the longer wait
    // than after an orderly stop.
    ASSERT_TRUE(two->WaitForLine("leading the cluster", Millis(8000)));
    std::unique_ptr<RawPeer> other = Join(two->Port(), "other-id");
    // Aliases are compared without regard to case, so "ANN" collides with "Ann". The new leader
    // can know this only if the alias outlived the old one.
    other->Send({"register", "ANN"});
    EXPECT_EQ(other->ReadUntil("register").value_or(Message{}).value, "Alias is taken");
    // Ann's connection to the live process was kept, and the alias is still hers.
    ann->Send({"register", "Ann"});
    EXPECT_EQ(ann->ReadUntil("register").value_or(Message{}).value, "confirm");
}

TEST_F(ClusterTest, AQueuedPlayerStaysQueuedWhenTheLeaderDies) {
    std::unique_ptr<ServerChild> one = StartProcess();  // leads
    std::unique_ptr<ServerChild> two = StartProcess();
    std::unique_ptr<RawPeer> waiting = Join(two->Port(), "waiting-id");
    waiting->Send({"enterqueue", ""});
    // The leader's log must mention the connection before the kill. Otherwise the leader could die
    // before it had heard of the waiting player.
    ASSERT_TRUE(one->WaitForLine("connection 1 ", Millis(3000)));

    ::kill(one->Pid(), SIGKILL);
    ASSERT_TRUE(two->WaitForLine("leading the cluster", Millis(8000)));
    std::unique_ptr<RawPeer> late = Join(two->Port(), "late-id");
    // The first player does not enter the queue again. A match can therefore be found only if that
    // earlier entry survived the change of leader.
    late->Send({"enterqueue", ""});
    EXPECT_TRUE(waiting->ReadUntil("matchfound").has_value());
    EXPECT_TRUE(late->ReadUntil("matchfound").has_value());
}

TEST_F(ClusterTest, ASecondConnectionOfOneIdentityOnAnotherProcessReplacesTheFirst) {
    std::unique_ptr<ServerChild> one = StartProcess();
    std::unique_ptr<ServerChild> two = StartProcess();
    std::unique_ptr<RawPeer> first = Join(one->Port(), "same-player");
    first->Send({"register", "Bo"});
    ASSERT_TRUE(first->ReadUntil("register").has_value());
    std::unique_ptr<RawPeer> second = Join(two->Port(), "same-player");
    // The second connection went to another process, so the first one can close only if word of it
    // travels between the two.
    EXPECT_TRUE(first->WaitClosed(Millis(3000)));
    // The alias stays the identity's: the new connection may register it again.
    second->Send({"register", "Bo"});
    const std::optional<Message> reply = second->ReadUntil("register");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->value, "confirm");
    std::unique_ptr<RawPeer> other = Join(one->Port(), "other-player");
    // The alias is still refused to a different identity, again whatever the case, so the
    // replacement did not set it free.
    other->Send({"register", "BO"});
    const std::optional<Message> taken = other->ReadUntil("register");
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->value, "Alias is taken");
}

TEST_F(ClusterTest, AMoveIsCheckedByThePlayersOwnProcessAndRefusedAsASingleServerRefusesIt) {
    std::vector<std::string> single;
    {
        // A single server without Redis sets the standard, started with the same seed as the
        // cluster. The block ends it before the cluster starts.
        ServerChild alone(TAFL_SERVER_BINARY,
                          std::vector<std::string>{"--seed", "7", "--max-connections-per-address",
                                                   "0", "--max-new-players-per-minute", "0"});
        Players players = Pair(alone.Port(), alone.Port());
        Mirror mirror;
        single = Refusals(players, mirror);
    }
    // Only the move out of turn is answered. The illegal and the malformed one are dropped without
    // a word to the sender or the opponent.
    EXPECT_EQ(single, (std::vector<std::string>{"waitmove", "|", "|"}));

    // With three processes the leader holds no player, so its log shows whether a refusal was made
    // there or where the players are.
    std::unique_ptr<ServerChild> one = StartProcess();  // leads
    std::unique_ptr<ServerChild> two = StartProcess();
    std::unique_ptr<ServerChild> three = StartProcess();
    Players players = Pair(two->Port(), three->Port());
    Mirror mirror;
    // The random moves differ from the first run because the generator goes on, but only the kinds
    // of message are compared.
    EXPECT_EQ(Refusals(players, mirror), single);
    // Refused where the players are, not by the leader.
    for (const char* cause : {"out of turn", "illegal", "malformed"}) {
        const std::string line = std::string("move refused, ") + cause;
        // Which of the two processes refuses depends on the sides the players were given, so the
        // counts are added. One in total also means that the same refusal is not made twice.
        EXPECT_EQ(two->CountLines(line) + three->CountLines(line), 1u) << cause;
        EXPECT_EQ(one->CountLines(line), 0u) << cause;
    }
}

TEST_F(ClusterTest, AMoveAndAResignationSentAtOnceReachTheOpponentInThatOrder) {
    std::unique_ptr<ServerChild> one = StartProcess();  // leads
    std::unique_ptr<ServerChild> two = StartProcess();
    std::unique_ptr<ServerChild> three = StartProcess();
    Players players = Pair(two->Port(), three->Port());
    Mirror mirror;
    PlayMoves(players, mirror, 3);
    const bool attackers = mirror.Match().CurrentTeam() == 0;
    RawPeer& mover = attackers ? *players.attacker : *players.defender;
    RawPeer& other = attackers ? *players.defender : *players.attacker;
    const Tafl::Move move = mirror.AnyLegalMove(rng_);
    // The two messages go out back to back, with no wait for the move to be relayed. If they took
    // different routes through the cluster, the resignation could overtake the move.
    mover.Send(MoveMessage(move));
    mover.Send({"matchend", "defeat"});
    std::vector<Message> heard;
    // Ends at "matchend" or after 2 seconds of silence. Messages of other kinds are passed over,
    // so they cannot spoil the count of two.
    while (std::optional<Message> message = other.Read(Millis(2000))) {
        if (message->action == "makemove" || message->action == "matchend") {
            heard.push_back(*message);
        }
        if (message->action == "matchend") {
            break;
        }
    }
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].action, "makemove");
    EXPECT_EQ(heard[0].value, ToJson(move));
    EXPECT_EQ(heard[1].action, "matchend");
    // The mover reports its own "defeat", and the opponent hears the same result from its side.
    EXPECT_EQ(heard[1].value, "win");
    EXPECT_TRUE(one->WaitForLine("resigned", Millis(1000)));
}

TEST_F(ClusterTest, MovesGoOnWhileNoProcessLeadsAndTheNextLeaderHasThemAll) {
    std::unique_ptr<ServerChild> one = StartProcess();  // leads
    std::unique_ptr<ServerChild> two = StartProcess();
    std::unique_ptr<ServerChild> three = StartProcess();
    // Neither player is connected to the leader, so both connections outlast the kill and the
    // moves can go on without a pause.
    Players players = Pair(two->Port(), three->Port());
    Mirror mirror;
    PlayMoves(players, mirror, 2);

    ::kill(one->Pid(), SIGKILL);
    PlayMoves(players, mirror, 3);  // checked, stored and relayed with no leader
    // Either survivor may take the lead, so both logs are counted. The sum being exactly 1 also
    // rules out that both claimed it.
    const auto led = [&] {
        return two->CountLines("leading the cluster") + three->CountLines("leading the cluster");
    };
    // Up to 80 pauses of 100 ms, about 8 seconds, ending as soon as one of them leads.
    for (int i = 0; i < 80 && led() == 0; ++i) {
        std::this_thread::sleep_for(Millis(100));
    }
    ASSERT_EQ(led(), 1u);
    PlayMoves(players, mirror, 2);
    // The attacker comes back through the other process: the board has every move.
    SyncInfo sync;
    players.attacker = Resume(three->Port(), players.attacker_id, sync);
    ASSERT_TRUE(players.attacker);
    // Seven moves were played by now: two under the old leader, three with none and two under the
    // new one. The board sent must contain them all, with the defenders on turn after an odd
    // number.
    EXPECT_EQ(sync.board, mirror.BoardText());
    EXPECT_EQ(sync.current_team, mirror.Match().CurrentTeam());
    PlayMoves(players, mirror, 2);
}

}  // namespace

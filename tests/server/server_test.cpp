/*
 * Plays sessions against the real server over loopback and checks both what each client receives
 * and what the server logs. In the match tests a Mirror referees the same board and must be
 * advanced by exactly the moves the server accepted, since it decides who sends next and which
 * result is expected. Reads consume messages in order, so a notice left unread shifts the checks
 * after it. LogHas doubles as a wait: it holds a test back until the server has handled something
 * the clients cannot observe, such as a departure.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "boards/serialize.h"
#include "net/compression.h"
#include "net/identity_tag.h"
#include "net/message_encoder.h"
#include "net/move_json.h"
#include "net/sync_info.h"
#include "tests/server/server_harness.h"

using namespace std::chrono_literals;

namespace {

// The file is parsed and written out again, so the result has the serializer's own layout and can
// be compared as a string with the map a client receives, whatever the spacing in the file.
std::string CatalogueText(const std::string& file) {
    std::ifstream in(std::string(TAFL_SOURCE_DIR) + "/assets/maps/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return Serialize::BoardToJson(*Serialize::JsonToBoard(text.str()));
}

// Plays random legal moves from the side on turn, checking each arrives at the opponent
// unchanged, until the mirror says the match is over or `limit` moves were made.
int PlayRandomly(ServerTest::Pair& pair, Mirror& mirror, std::mt19937& rng, int limit) {
    int played = 0;
    while (mirror.Match().Active() && played < limit) {
        const bool attackers = mirror.Match().CurrentTeam() == 0;
        RawPeer& mover = attackers ? pair.attacker : pair.defender;
        RawPeer& other = attackers ? pair.defender : pair.attacker;
        const Tafl::Move move = mirror.AnyLegalMove(rng);
        mover.Send(MoveMessage(move));
        const auto relayed = other.ReadUntil("makemove");
        EXPECT_TRUE(relayed);
        // EXPECT_TRUE does not stop the function, so this return keeps the empty optional from
        // being read. The caller then sees a count below its limit.
        if (!relayed) {
            return played;
        }
        EXPECT_EQ(MoveFromJson(relayed->value), move);
        // The mirror moves only after the relay has arrived. Playing earlier would put it ahead of
        // the server after a lost move, and the next round would pick the wrong side to send.
        mirror.Play(move);
        ++played;
    }
    return played;
}

TEST_F(ServerTest, PairsTwoQueuedPlayersWithTeamsAndTheCatalogueMap) {
    StartServer();
    RawPeer a = Join("id-a");
    RawPeer b = Join("id-b");
    a.Send({"enterqueue", ""});
    EXPECT_TRUE(a.Quiet()) << "one player alone is not matched";
    b.Send({"enterqueue", ""});
    ASSERT_TRUE(a.ReadUntil("matchfound"));
    ASSERT_TRUE(b.ReadUntil("matchfound"));
    a.Send({"matchfound", "confirm"});
    EXPECT_TRUE(a.Quiet()) << "nothing starts before both accepted";
    b.Send({"matchfound", "confirm"});

    // Each read takes the next message, so these lines also fix the order: the team first, then
    // the map.
    const auto team_a = a.Read(), map_a = a.Read();
    const auto team_b = b.Read(), map_b = b.Read();
    ASSERT_TRUE(team_a && map_a && team_b && map_b);
    EXPECT_EQ(team_a->action, "team");
    EXPECT_EQ(map_a->action, "map");
    // Which of the two attacks is not fixed, so both assignments pass as long as the teams differ.
    // The rest of the test works out the defender from the answer.
    EXPECT_TRUE((team_a->value == "0" && team_b->value == "1") ||
                (team_a->value == "1" && team_b->value == "0"));
    // The decoder already gunzipped the value: it is the catalogue's board text.
    EXPECT_EQ(map_a->value, CatalogueText("brandubh.json"));
    EXPECT_EQ(map_b->value, map_a->value);
    RawPeer& defender = team_a->value == "1" ? a : b;
    EXPECT_EQ(defender.Read(), (Message{"waitmove", ""}));
    // Last, who the opponent is: neither has an alias.
    EXPECT_EQ(a.Read(), (Message{"opponent", ""}));
    EXPECT_EQ(b.Read(), (Message{"opponent", ""}));
}

TEST_F(ServerTest, LeavingTheQueueOrAPendingMatchRequeuesTheOther) {
    ServerConfig config = FastConfig();
    // A long wait for acceptance, so that the pending match below ends because a player walks out
    // and not because the time ran out.
    config.accept_wait = 5000ms;
    StartServer(config);
    RawPeer a = Join("id-a"), b = Join("id-b"), c = Join("id-c");
    a.Send({"enterqueue", ""});
    a.Send({"leavequeue", ""});
    b.Send({"enterqueue", ""});
    EXPECT_TRUE(b.Quiet());
    a.Send({"enterqueue", ""});
    ASSERT_TRUE(a.ReadUntil("matchfound"));
    ASSERT_TRUE(b.ReadUntil("matchfound"));
    // Only b has accepted when a leaves. That lets the test tell the two apart: b is matched again
    // without sending another "enterqueue", while a hears nothing more.
    b.Send({"matchfound", "confirm"});
    a.Send({"leavequeue", ""});  // walks out of the pending match
    c.Send({"enterqueue", ""});
    ASSERT_TRUE(c.ReadUntil("matchfound")) << "b went back to the queue and meets c";
    ASSERT_TRUE(b.ReadUntil("matchfound"));
    EXPECT_TRUE(a.Quiet());
}

TEST_F(ServerTest, RelaysOnlyLegalMovesOfTheSideOnTurn) {
    StartServer();
    Pair p = StartMatch("id-a", "id-b");
    Mirror mirror;
    std::mt19937 rng(1);

    p.defender.Send(MoveMessage(Tafl::Move(3, 2, 2, 2)));  // defenders do not open
    // An out-of-turn move is answered with a fresh "waitmove". It has to be read here, or the
    // quiet check on the defender further down would find it.
    EXPECT_EQ(p.defender.Read(), (Message{"waitmove", ""}));
    p.attacker.Send(MoveMessage(mirror.AnIllegalMove()));
    p.attacker.Send(MoveMessage(Tafl::Move(3, 3, 3, 2)));  // the King is not theirs
    // Both of these are well-formed JSON that holds no move: the first lacks most of the
    // coordinates, the second is only nested arrays. They must end in the log as malformed, apart
    // from the illegal moves above.
    p.attacker.Send({"makemove", "{\"from\":{\"x\":1}}"});
    p.attacker.Send({"makemove", "[[[[[[[[]]]]]]]]"});
    EXPECT_TRUE(p.defender.Quiet()) << "nothing refused is relayed";
    EXPECT_TRUE(LogHas("out of turn"));
    EXPECT_TRUE(LogHas("move refused, illegal"));
    EXPECT_TRUE(LogHas("malformed move"));

    // The refusals changed nothing: the attackers are still on turn and their move goes through.
    const Tafl::Move move = mirror.AnyLegalMove(rng);
    p.attacker.Send(MoveMessage(move));
    const auto relayed = p.defender.Read();
    ASSERT_TRUE(relayed);
    // The whole message is compared, action and text, so the relay has to match what the mover
    // sent and not merely describe the same move.
    EXPECT_EQ(*relayed, MoveMessage(move));
    EXPECT_TRUE(p.attacker.Quiet()) << "the mover does not get its own move back";
    mirror.Play(move);
    EXPECT_EQ(PlayRandomly(p, mirror, rng, 6), 6);
}

TEST_F(ServerTest, PlaysAMatchToItsEndAndSendsWinAndDefeat) {
    StartServer();
    Pair p = StartMatch("id-a", "id-b");
    Mirror mirror;
    std::mt19937 rng(5);
    // The limit keeps the loop finite. A game still running after 2000 moves fails the assertion
    // below, because the winner read next needs a finished match.
    PlayRandomly(p, mirror, rng, 2000);
    ASSERT_FALSE(mirror.Match().Active()) << "random play on a 7x7 board ends";
    const int winner = mirror.Match().Winner();

    // The sender is the side the mirror names as on turn, so the refusal expected here is the one
    // for a finished match and not the one for moving out of turn.
    RawPeer& last_mover = mirror.Match().CurrentTeam() == 0 ? p.attacker : p.defender;
    last_mover.Send(MoveMessage(Tafl::Move(0, 3, 0, 2)));
    EXPECT_TRUE(LogHas("the match is over"));

    p.attacker.Send({"matchend", winner == 0 ? "win" : "defeat"});
    EXPECT_TRUE(p.attacker.Quiet()) << "the server waits for the other report";
    p.defender.Send({"matchend", winner == 1 ? "win" : "defeat"});
    EXPECT_EQ(p.attacker.ReadUntil("matchend")->value, winner == 0 ? "win" : "defeat");
    EXPECT_EQ(p.defender.ReadUntil("matchend")->value, winner == 1 ? "win" : "defeat");

    // The same move is now refused for a different reason. Before the reports the players still
    // belonged to the finished match; once both results are out they belong to none, which is what
    // lets them queue again below.
    p.attacker.Send(MoveMessage(Tafl::Move(0, 3, 0, 2)));
    EXPECT_TRUE(LogHas("not in a match"));
    // Both are back in the menu and can play again.
    p.attacker.Send({"enterqueue", ""});
    p.defender.Send({"enterqueue", ""});
    EXPECT_TRUE(p.attacker.ReadUntil("matchfound"));
}

TEST_F(ServerTest, AMissingReportDoesNotHoldTheEndBack) {
    StartServer();
    Pair p = StartMatch("id-a", "id-b");
    Mirror mirror;
    std::mt19937 rng(9);
    PlayRandomly(p, mirror, rng, 2000);
    ASSERT_FALSE(mirror.Match().Active());
    const int winner = mirror.Match().Winner();
    // A wrong report changes nothing; the other side never reports; the wait ends it.
    p.attacker.Send({"matchend", winner == 0 ? "defeat" : "win"});
    // Both expected values come from the mirror's winner, not from the report. If the attackers
    // won, their "defeat" report is still answered with "win".
    EXPECT_EQ(p.attacker.ReadUntil("matchend")->value, winner == 0 ? "win" : "defeat");
    EXPECT_EQ(p.defender.ReadUntil("matchend")->value, winner == 1 ? "win" : "defeat");
    EXPECT_TRUE(LogHas("the board stands"));
}

TEST_F(ServerTest, ADefeatReportIsAResignationAndAFalseWinIsIgnored) {
    StartServer();
    Pair p = StartMatch("id-a", "id-b");
    p.attacker.Send({"matchend", "win"});
    EXPECT_TRUE(p.defender.Quiet());
    EXPECT_TRUE(LogHas("claims a win"));
    // The board is still undecided here, so one "defeat" report ends the match at once. After a
    // game finished on the board, a single report has to wait for the other side's.
    p.defender.Send({"matchend", "defeat"});
    EXPECT_EQ(p.attacker.ReadUntil("matchend")->value, "win");
    EXPECT_EQ(p.defender.ReadUntil("matchend")->value, "defeat");
}

TEST_F(ServerTest, AReturningPlayerGetsSyncAndTheMatchGoesOn) {
    StartServer();
    Pair p = StartMatch("id-a", "id-b");
    Mirror mirror;
    std::mt19937 rng(3);
    ASSERT_EQ(PlayRandomly(p, mirror, rng, 3), 3);  // the defenders are on turn now

    p.defender.Shutdown();
    // The return must come after the server has noticed the departure. Joining sooner would test
    // the replacement of a live connection instead of a comeback.
    EXPECT_TRUE(LogHas("left match"));
    // Drawn now but not played on the mirror, so the board compared with the sync below is still
    // the one before this move.
    const Tafl::Move early = mirror.AnyLegalMove(rng);
    RawPeer back = Join(p.defender_id);
    const auto sync = back.ReadUntil("sync");
    ASSERT_TRUE(sync);
    const SyncInfo info = SyncInfoFromJson(sync->value);
    EXPECT_EQ(info.state, "Game");
    EXPECT_EQ(info.team, 1);
    EXPECT_EQ(info.current_team, 1);
    EXPECT_EQ(info.board, mirror.BoardText());
    EXPECT_EQ(back.Read(), (Message{"opponent", ""}));

    back.Send(MoveMessage(early));
    const auto relayed = p.attacker.ReadUntil("makemove");
    ASSERT_TRUE(relayed);
    EXPECT_EQ(MoveFromJson(relayed->value), early);
    // The quiet time is longer than the 400 ms grace period, so a countdown left running after the
    // return would show up here as a lost match.
    EXPECT_TRUE(back.Quiet(600ms)) << "no grace loss after coming back";
}

TEST_F(ServerTest, EachSideHearsTheOthersAliasAndWhileTheServerWaitsForAnAbsentOne) {
    ServerConfig config = FastConfig();
    // Long enough for both players to be away and come back within it, and a whole number of
    // seconds, so the first notice is exactly "5".
    config.grace = 5000ms;
    StartServer(config);
    Pair p = StartMatch("id-a", "id-b", "Ragnar", "");
    const bool ragnar_attacks = p.attacker_id == "id-a";
    // Each side hears the other's alias, so the attacker hears "Ragnar" only when id-a, who
    // registered it, is the defender.
    EXPECT_EQ(p.attacker_heard, ragnar_attacks ? "" : "Ragnar");
    EXPECT_EQ(p.defender_heard, ragnar_attacks ? "Ragnar" : "");

    p.attacker.Shutdown();
    EXPECT_EQ(p.defender.Read(), (Message{"opponentgone", "5"})) << "the whole grace period";
    p.defender.Shutdown();  // both away now; nobody is there to be told
    // Waits until the defender's absence is known to the server. Otherwise the attacker could
    // return to a match whose defender still counts as present, and no "opponentgone" would follow
    // its sync.
    ASSERT_TRUE(LogHas("player " + IdentityTag(p.defender_id) + " left match"));

    // The attacker comes back first: the match, the opponent, and that it is away.
    RawPeer attacker = Join(p.attacker_id);
    ASSERT_TRUE(attacker.ReadUntil("sync"));
    EXPECT_EQ(attacker.Read(), (Message{"opponent", ragnar_attacks ? "" : "Ragnar"}));
    const auto gone = attacker.Read();
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->action, "opponentgone");
    // The notice carries the seconds left, rounded up: 4.2 s left reads "5" and 3.5 s left reads
    // "4". Accepting both allows the steps since the departure to take up to two seconds.
    EXPECT_TRUE(gone->value == "5" || gone->value == "4") << gone->value;
    // The defender too: the attacker hears it is back, and nothing else.
    RawPeer defender = Join(p.defender_id);
    ASSERT_TRUE(defender.ReadUntil("sync"));
    EXPECT_EQ(defender.Read(), (Message{"opponent", ragnar_attacks ? "Ragnar" : ""}));
    EXPECT_TRUE(defender.Quiet()) << "its opponent is there";
    EXPECT_EQ(attacker.Read(), (Message{"opponentback", ""}));
    EXPECT_TRUE(attacker.Quiet());
}

TEST_F(ServerTest, ASecondConnectionOfAnIdentityReplacesTheFirst) {
    StartServer();
    Pair p = StartMatch("id-a", "id-b");
    RawPeer second = Join(p.attacker_id);
    // The test does not shut the first connection itself, so the close seen here is the server's.
    // The sync that follows on the second one shows that the seat in the match moved with the
    // identity.
    EXPECT_TRUE(p.attacker.WaitClosed());
    const auto sync = second.ReadUntil("sync");
    ASSERT_TRUE(sync);
    EXPECT_EQ(SyncInfoFromJson(sync->value).team, 0);
}

TEST_F(ServerTest, APlayerWhoStaysAwayLosesAfterTheGracePeriod) {
    StartServer();
    Pair p = StartMatch("id-a", "id-b");
    p.attacker.Shutdown();
    EXPECT_EQ(p.defender.Read(), (Message{"opponentgone", "1"})) << "400 ms, rounded up";
    EXPECT_EQ(p.defender.Read(), (Message{"matchend", "win"}));
    EXPECT_TRUE(LogHas("Attacker stayed away"));
    RawPeer late = Join(p.attacker_id);
    EXPECT_TRUE(late.Quiet()) << "back in the menu: nothing to restore";
}

struct AliasCase {
    const char* name;
    std::string alias;
    std::string reply;
};

TEST_F(ServerTest, AliasesAreCheckedAndUniquePerIdentity) {
    StartServer();
    RawPeer a = Join("id-a");
    RawPeer b = Join("id-b");
    const std::string not_printable = "Alias must be 1 to 24 printable characters";
    const std::string cannot_be_shown = "Alias has characters that cannot be shown";
    // The cases run in order on one player. The limit counts characters, not bytes: 12 times "x"
    // and 12 times "é" are 24 characters but 36 bytes in UTF-8, and pass. Spaces at the ends are
    // accepted, but an alias of nothing else is refused like an empty one.
    const std::vector<AliasCase> table = {
        {"plain", "Ragnar", "confirm"},
        {"again by its owner", "Ragnar", "confirm"},
        {"24 accented", std::string(24 / 2, 'x') + "éééééééééééé", "confirm"},
        {"spaces at the ends", " Ragnar ", "confirm"},
        {"empty", "", not_printable},
        {"only spaces", "   ", not_printable},
        {"25 characters", std::string(25, 'x'), not_printable},
        {"control character", "Rag\nnar", not_printable},
        {"delete character", "Rag\x7f", not_printable},
        {"C1 control", "Rag\u0085", not_printable},
        {"zero-width space", "Rag\u200Bnar", cannot_be_shown},
        {"right-to-left override", "\u202Eranga", cannot_be_shown},
        {"noncharacter", "Ragnar\uFFFE", cannot_be_shown},
    };
    for (const AliasCase& c : table) {
        a.Send({"register", c.alias});
        const auto reply = a.ReadUntil("register");
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->value, c.reply) << c.name;
    }
    // The table tried several aliases on this player, so the plain one is registered again to have
    // a known holder before b asks for it.
    a.Send({"register", "Ragnar"});
    a.ReadUntil("register");
    b.Send({"register", "RAGNAR"});
    // The comparison ignores case: "RAGNAR" collides with "Ragnar". Once a has switched to another
    // alias, b gets the lower-case spelling.
    EXPECT_EQ(b.ReadUntil("register")->value, "Alias is taken");
    a.Send({"register", "Bjorn"});  // frees Ragnar
    a.ReadUntil("register");
    b.Send({"register", "ragnar"});
    EXPECT_EQ(b.ReadUntil("register")->value, "confirm");
}

TEST_F(ServerTest, ALookAlikeOfATakenAliasIsTaken) {
    StartServer();
    RawPeer a = Join("id-a");
    RawPeer b = Join("id-b");
    a.Send({"register", "Alice Liddell"});
    ASSERT_EQ(a.ReadUntil("register")->value, "confirm");
    // Letter case, width and the kind or number of spaces make no new alias. The zero-width space
    // gets the reply about characters although the rest of the name is taken too. The last case
    // drops one "d" and is accepted, so near spellings stay free.
    const std::vector<AliasCase> table = {
        {"upper case", "ALICE LIDDELL", "Alias is taken"},
        {"fullwidth", "Ａｌｉｃｅ Ｌｉｄｄｅｌｌ", "Alias is taken"},
        {"trailing no-break space", "Alice Liddell\u00A0", "Alias is taken"},
        {"no-break space inside", "Alice\u00A0Liddell", "Alias is taken"},
        {"doubled space inside", "Alice  Liddell", "Alias is taken"},
        {"Hangul filler at the end", "Alice Liddell\u3164", "Alias is taken"},
        {"zero-width space", "Alice Liddell\u200B", "Alias has characters that cannot be shown"},
        {"another alias", "Alice Lidell", "confirm"},
    };
    for (const AliasCase& c : table) {
        b.Send({"register", c.alias});
        const auto reply = b.ReadUntil("register");
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->value, c.reply) << c.name;
    }
}

TEST_F(ServerTest, TheOpponentHearsTheAliasWithItsWhiteSpaceTidied) {
    StartServer();
    // Three kinds of white space are mixed here: the ideographic space in front and the plain one
    // at the end must vanish, and the run of plain and no-break spaces in the middle must shrink
    // to a single plain space.
    Pair p = StartMatch("id-a", "id-b", "\u3000Ragnar \u00A0 Lodbrok ", "Bjorn");
    EXPECT_EQ(p.attacker_id == "id-a" ? p.defender_heard : p.attacker_heard, "Ragnar Lodbrok");
}

TEST_F(ServerTest, IdentitiesNeverReachTheOtherPlayerOrTheLog) {
    StartServer();
    // Long identities, so that finding one in a log line or a sync cannot be a coincidence, as it
    // could be with a short one such as "id-a".
    const std::string id_a = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
    const std::string id_b = "0e984725-c51c-4bf4-9960-e1c80e27aba0";
    Pair p = StartMatch(id_a, id_b);
    Mirror mirror;
    std::mt19937 rng(4);
    PlayRandomly(p, mirror, rng, 4);
    p.defender.Shutdown();
    RawPeer back = Join(p.defender_id);
    const auto sync = back.ReadUntil("sync");
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->value.find(p.attacker_id), std::string::npos);
    p.attacker.Send({"matchend", "defeat"});
    // The log is read only after the result has arrived, so joining, playing, leaving, returning
    // and resigning all lie behind the lines searched below.
    const auto end = back.ReadUntil("matchend");
    ASSERT_TRUE(end);
    for (const std::string& line : LogLines()) {
        EXPECT_EQ(line.find(id_a), std::string::npos) << line;
        EXPECT_EQ(line.find(id_b), std::string::npos) << line;
    }
}

TEST_F(ServerTest, TheFirstFrameMustBeAConnectWithAnIdentity) {
    StartServer();
    // Each case needs a connection of its own, because the server closes it: a wrong action, an
    // empty identity, one of 65 characters and one with a space in it.
    for (const Message& first :
         {Message{"enterqueue", ""}, Message{"connect", ""},
          Message{"connect", std::string(65, 'x')}, Message{"connect", "has space"}}) {
        RawPeer peer = RawPeer::Connect(port_);
        peer.Send(first);
        EXPECT_TRUE(peer.WaitClosed()) << first.ToString();
    }
    RawPeer twice = Join("id-a");
    // A connection announces itself once. A second "connect" closes it, even with another valid
    // identity.
    twice.Send({"connect", "id-b"});
    EXPECT_TRUE(twice.WaitClosed());
}

// Each abuser is closed; the match next to them goes on, and the server with it.
TEST_F(ServerTest, AbusiveConnectionsAreClosedWhileAnotherMatchGoesOn) {
    // The abusers' bytes first: squeezing 32 MiB takes long enough on a busy machine, with the
    // sanitizers, for the players to pass their idle limit while they wait.
    const MessageEncoder encoder;
    // Builds the start of a frame with no body: two bytes of header length, high byte first, then
    // the JSON header. For 2 MiB the header is 101 bytes long, so the frame begins with 0 and 101
    // and claims 2097152 bytes that are not sent.
    auto header_claiming = [](long long length) {
        const std::string h =
            "{\"byteorder\":\"little\",\"content_type\":\"text/json\",\"content_encoding\":"
            "\"utf-8\",\"content_length\":" +
            std::to_string(length) + "}";
        std::vector<uint8_t> out{uint8_t(h.size() >> 8), uint8_t(h.size())};
        out.insert(out.end(), h.begin(), h.end());
        return out;
    };
    // The bytes are computed, so each run sends the same ones. They start with 0 and 187, which
    // read as a frame is a 187-byte header that is not JSON.
    std::vector<uint8_t> garbage(3000);
    for (size_t i = 0; i < garbage.size(); ++i) {
        garbage[i] = uint8_t(i * 2654435761u >> 13);
    }
    // The second entry starts with 0xF0, 0x00, which is 240 * 256 = 61440 bytes of header, and
    // sends just two of them.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> abusers = {
        {"garbage", garbage},
        {"60 KiB header length", {0xF0, 0x00, '{', '"'}},
        {"2 MiB content length", header_claiming(2 * 1024 * 1024)},
        {"43 KiB map, over the byte rate",
         encoder.Encode({"map", Compression::Compress(std::string(32 << 20, 'z'))})},
    };
    ServerConfig config = FastConfig();
    config.idle = 1500ms;
    StartServer(config);
    Pair p = StartMatch("id-a", "id-b");
    Mirror mirror;
    std::mt19937 rng(8);
    // The players answer like the game does (with "confirm") while an abuser is dealt with, so
    // the short idle limit never takes them, however slowly this machine runs.
    auto closed_while_players_answer = [&p](RawPeer& peer) {
        // Up to 50 rounds of 100 ms give the server about five seconds. Each player sends one
        // message a round, often enough for the 1.5 s idle limit and, at about ten a second, well
        // below the 50 a flooder is closed for.
        for (int i = 0; i < 50; ++i) {
            p.attacker.Send({"confirm", ""});
            p.defender.Send({"confirm", ""});
            if (peer.WaitClosed(100ms))
                return true;
        }
        return false;
    };
    for (const auto& [name, bytes] : abusers) {
        RawPeer abuser = Join("abuser");
        abuser.SendBytes(bytes);
        EXPECT_TRUE(closed_while_players_answer(abuser)) << name;
        ASSERT_EQ(PlayRandomly(p, mirror, rng, 1), 1) << "after " << name;
    }

    RawPeer flooder = Join("flooder");
    // Sixty messages without a pause pass the limit of 50 a second, though each one alone is the
    // harmless answer the players send too.
    for (int i = 0; i < 60; ++i) {
        flooder.Send({"confirm", ""});
    }
    EXPECT_TRUE(closed_while_players_answer(flooder)) << "over 50 messages a second";
    EXPECT_TRUE(LogHas("messages per second"));

    // A connection that answers nothing: probed halfway, closed at the idle limit. The players
    // answer like the game does (with "confirm"), so they stay.
    RawPeer silent = Join("silent");
    bool probed = false, closed = false;
    for (int i = 0; i < 60 && !closed; ++i) {
        p.attacker.Send({"confirm", ""});
        p.defender.Send({"confirm", ""});
        // Two stages share the loop: first the probe, an empty "makemove", is awaited, and only
        // then the close. The silent client does not answer the probe, and 60 rounds of 100 ms
        // leave ample time beyond the 1.5 s idle limit.
        if (!probed) {
            const auto m = silent.Read(100ms, false);
            probed = m && *m == Message{"makemove", ""};
        } else {
            closed = silent.WaitClosed(100ms);
        }
    }
    EXPECT_TRUE(probed);
    EXPECT_TRUE(closed) << "idle";
    EXPECT_EQ(PlayRandomly(p, mirror, rng, 2), 2);
}

TEST_F(ServerTest, AClientThatStopsReadingIsClosed) {
    ServerConfig config = FastConfig();
    // With the usual rates the burst below would get the client closed for flooding, before its
    // unread answers could pile up.
    config.max_messages_per_second = 1'000'000;  // this test is about the write queue only
    config.max_bytes_per_second = 1 << 30;
    config.send_buffer = 4096;
    StartServer(config);
    RawPeer other = Join("id-other");
    // Small buffers at both ends fill after few answers, so the rest must wait in the server's own
    // queue, which is what this test needs to overflow.
    RawPeer stalled = RawPeer::Connect(port_, 4096);
    stalled.Send({"connect", "id-stalled"});
    std::vector<uint8_t> burst;
    const auto frame = MessageEncoder().Encode({"register", "a name long enough to matter"});
    for (int i = 0; i < 3000; ++i) {
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    // The result is not checked, because the server may close the connection while the burst is
    // still on its way. The log line decides instead.
    stalled.SendBytes(burst);
    EXPECT_TRUE(LogHas("frames waiting for a client that does not read", 5000ms));
    other.Send({"register", "Still here"});
    EXPECT_EQ(other.ReadUntil("register")->value, "confirm");
}

}  // namespace

// Answers written while the client is not reading fill the socket and wait in the queue; once it
// reads, every one arrives whole and in order.
TEST_F(ServerTest, AnswersHeldBackByAFullSocketArriveWholeOnceTheClientReads) {
    ServerConfig config = FastConfig();
    config.max_messages_per_second = 1'000'000;
    config.max_bytes_per_second = 1 << 30;
    // Well above the 3000 answers, so the queue can hold them all and the client is not closed for
    // reading late, as in the test before.
    config.max_queued_frames = 100'000;
    config.send_buffer = 4096;
    StartServer(config);
    RawPeer slow = RawPeer::Connect(port_, 4096);
    slow.Send({"connect", "id-slow"});
    // The two names alternate, so each request changes the alias instead of repeating the one
    // already held.
    const std::array<std::string, 2> names = {"Alpha One", "Beta Two"};
    const int kCount = 3000;  // far more answers than the two sockets' buffers hold
    std::vector<uint8_t> burst;
    for (int i = 0; i < kCount; ++i) {
        const auto frame = MessageEncoder().Encode({"register", names[size_t(i % 2)]});
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(slow.SendBytes(burst));
    // Reading starts only after the server has begun to register aliases, so answers are already
    // being written to a client that is not reading.
    ASSERT_TRUE(LogHas("registered alias", 5000ms));
    int answers = 0;
    while (answers < kCount) {
        const std::optional<Message> m = slow.Read(5000ms);
        ASSERT_TRUE(m) << "after " << answers << " answers";
        // Other messages may come in between and are passed over; only answers to "register" count
        // towards the 3000. A frame cut or mixed up by a partial write would fail the read or the
        // comparison.
        if (m->action == "register") {
            ASSERT_EQ(m->value, "confirm") << "answer " << answers;
            ++answers;
        }
    }
    // Nothing may follow the last answer, so a frame sent twice would be noticed as well as a lost
    // one.
    EXPECT_TRUE(slow.Quiet());
}

/*
 * Tests how a lobby takes over a stored match by replaying its moves. A helper builds matches from
 * random legal moves; the tests hand them to Restore, some damaged on purpose, and then look at
 * the running matches and the collected log lines. The io_context only lends its executor and is
 * never run, so what is checked must have happened by the time Restore returns.
 */
#include <random>

#include <gtest/gtest.h>
#include <asio/io_context.hpp>

#include "net/move_json.h"
#include "server/lobby.h"
#include "tests/server/server_harness.h"

namespace {

// A lobby taking over matches another process ran, as a cluster's next leader does.
class LobbyRestoreTest : public testing::Test {
  protected:
    LobbyRestoreTest()
        : config_(Config()),
          catalogue_(config_.assets),
          lobby_(
              io_.get_executor(), config_, catalogue_.Find(config_.map),
              [this](const std::string& line) { log_.push_back(line); }, metrics_) {}

    static ServerConfig Config() {
        ServerConfig config;
        config.assets = std::string(TAFL_SOURCE_DIR) + "/assets";
        config.map = "brandubh";
        return config;
    }

    // A match of `count` legal moves, drawn at random.
    static StoredMatch Played(uint64_t id, int count) {
        // The id makes the identities distinct between matches and also seeds the generator below,
        // so the same id and count give the same match each time.
        StoredMatch stored{
            id, {"att-" + std::to_string(id), "def-" + std::to_string(id)}, {"Ann", ""}, {}};
        Mirror mirror;
        std::mt19937 rng{uint32_t(id)};
        for (int i = 0; i < count; ++i) {
            // Each move is drawn from the position the earlier ones left, so the mirror has to
            // play it before the next is drawn.
            const Tafl::Move move = mirror.AnyLegalMove(rng);
            stored.moves.push_back(ToJson(move));
            mirror.Play(move);
        }
        return stored;
    }

    bool Logged(const std::string& fragment) const {
        for (const std::string& line : log_) {
            if (line.find(fragment) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Order matters: members are built from top to bottom, and the lobby at the end is given the
    // executor, configuration, map and metrics declared above it, and a callback that writes to
    // `log_`.
    asio::io_context io_;
    ServerConfig config_;
    MapCatalogue catalogue_;
    std::vector<std::string> log_;
    ServerMetrics metrics_;
    Lobby lobby_;
};

TEST_F(LobbyRestoreTest, AMatchWhoseMovesReplayIsTakenOverWhole) {
    const StoredMatch stored = Played(4, 6);
    ASSERT_TRUE(lobby_.Restore(stored));
    const std::vector<StoredMatch> running = lobby_.Running();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].id, 4u);
    EXPECT_EQ(running[0].identities, stored.identities);
    EXPECT_EQ(running[0].aliases, stored.aliases);
    EXPECT_EQ(running[0].moves, stored.moves);
    EXPECT_TRUE(Logged("taken over after 6 moves"));
    // Neither it nor one of its players can be taken over twice.
    EXPECT_FALSE(lobby_.Restore(stored));
    // A new id and no moves, so the only clash is the player: the first match's attacker now
    // stands in the defender's place, and is still found to be busy.
    StoredMatch other = Played(5, 0);
    other.identities[1] = stored.identities[0];
    EXPECT_FALSE(lobby_.Restore(other));
    EXPECT_EQ(lobby_.Running().size(), 1u);
}

TEST_F(LobbyRestoreTest, AMatchWhoseMovesDoNotReplayIsRefusedAndLeavesNothing) {
    StoredMatch illegal = Played(7, 4);
    // The sequence becomes 1, 2, 2, 3, 4. The repeated move comes third, when the other side is on
    // turn, hence "move 3" in the log, which counts from one.
    illegal.moves.insert(illegal.moves.begin() + 2, illegal.moves[1]);  // a move twice
    StoredMatch malformed = Played(8, 3);
    // Valid JSON, but without a y and without a destination, so it fails as the second move.
    malformed.moves[1] = R"({"from":{"x":1}})";
    StoredMatch nobody = Played(9, 0);
    nobody.identities[0].clear();
    for (const StoredMatch& stored : {illegal, malformed, nobody}) {
        EXPECT_FALSE(lobby_.Restore(stored)) << stored.id;
    }
    EXPECT_TRUE(lobby_.Running().empty());
    EXPECT_TRUE(Logged("move 3 does not replay"));
    EXPECT_TRUE(Logged("move 2 does not replay"));
    // Its players are free to play: the same identities are taken over in a sound match.
    StoredMatch sound = Played(10, 2);
    // Restoring would fail here, as it does for a player already in a running match, if the
    // refused match had left its players registered.
    sound.identities = illegal.identities;
    EXPECT_TRUE(lobby_.Restore(sound));
}

}  // namespace

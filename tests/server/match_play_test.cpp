#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include "boards/serialize.h"
#include "net/move_json.h"
#include "net/sync_info.h"
#include "server/match_play.h"
#include "tests/server/server_harness.h"

namespace {

// A player's line that keeps what the match sends it.
class HeardLink : public Link {
  public:
    void Send(const Message& message, Clock::time_point) override { heard.push_back(message); }
    using Link::Send;
    void Close(const std::string&) override {}
    void CloseWhenSent(const std::string&) override {}
    void Announce() override {}
    bool Open() const override { return true; }
    uint64_t Id() const override { return 1; }
    const std::string& Peer() const override { return peer_; }
    const std::string& Address() const override { return peer_; }

    std::vector<Message> heard;

  private:
    std::string peer_ = "test";
};

class Ends : public MatchOwner {
  public:
    void MatchEnded(uint64_t, const MatchResult& result) override { ended.push_back(result); }
    void MatchMoved(uint64_t, size_t, const std::string&) override {}
    void MoveRefused(const std::string&, Refusal cause, const std::string&) override {
        refused.push_back(cause);
    }

    std::vector<MatchResult> ended;
    std::vector<Refusal> refused;
};

}  // namespace

// One match's play on one io_context, its links and its lobby stand-ins: each step is run to
// its end before the next, so each race the threads may run is played out in one order.
class MatchPlayTest : public testing::Test {
  protected:
    MatchPlayTest() {
        MatchSetup setup;
        setup.id = 1;
        setup.home = io_.get_executor();
        setup.lobby = io_.get_executor();
        setup.owner = owner_;
        setup.who = {"player a", "player b"};
        setup.report_wait = std::chrono::milliseconds(10'000);
        setup.metrics = &metrics_;
        setup.log = [](const std::string&) {};
        BoardRules board;
        board.board = Serialize::DeepClone(Mirror().Match().Board().board);
        play_ = std::make_shared<MatchPlay>(setup, std::make_unique<RulesMatch>(board.board),
                                            std::vector<std::string>());
        play_->Begin({links_[0], links_[1]}, "MAP", {"", ""});
        Run();
        links_[0]->heard.clear();
        links_[1]->heard.clear();
    }

    void Run() {
        io_.restart();
        io_.run();
    }
    void Hear(int team, const Message& message) {
        play_->Hear(links_[size_t(team)], message, {});
        Run();
    }
    // A legal move of the side on turn, played on the mirror too.
    Message Move() {
        const Tafl::Move move = mirror_.AnyLegalMove(rng_);
        mirror_.Play(move);
        return MoveMessage(move);
    }

    asio::io_context io_;
    ServerMetrics metrics_;
    std::shared_ptr<Ends> owner_ = std::make_shared<Ends>();
    std::array<std::shared_ptr<HeardLink>, 2> links_{std::make_shared<HeardLink>(),
                                                     std::make_shared<HeardLink>()};
    std::shared_ptr<MatchPlay> play_;
    Mirror mirror_;
    std::mt19937 rng_{5};
};

TEST_F(MatchPlayTest, OnlyALegalMoveInTurnReachesTheOpponent) {
    const Tafl::Move first = mirror_.AnyLegalMove(rng_);
    struct Case {
        const char* name;
        int team;
        Message message;
        Refusal refusal;
    } cases[] = {
        {"out of turn", 1, MoveMessage(first), Refusal::MoveOutOfTurn},
        {"malformed", 0, {"makemove", R"({"from":{"x":1}})"}, Refusal::MoveMalformed},
        {"illegal", 0, MoveMessage(mirror_.AnIllegalMove()), Refusal::MoveIllegal},
    };
    for (const Case& c : cases) {
        Hear(c.team, c.message);
        ASSERT_FALSE(owner_->refused.empty()) << c.name;
        EXPECT_EQ(owner_->refused.back(), c.refusal) << c.name;
    }
    EXPECT_TRUE(links_[0]->heard.empty());
    EXPECT_EQ(links_[1]->heard, (std::vector<Message>{{"waitmove", ""}})) << "out of turn";

    Hear(0, MoveMessage(first));
    ASSERT_EQ(links_[1]->heard.size(), 2u);
    EXPECT_EQ(MoveFromJson(links_[1]->heard.back().value), first);
    EXPECT_EQ(play_->Moves().size(), 1u);
    EXPECT_EQ(metrics_.moves_relayed.Load(), 1u);
}

// A resignation ends the match once; a move or report after it changes nothing.
TEST_F(MatchPlayTest, AResignationEndsOnceAndWhatFollowsIsRefused) {
    Hear(0, Move());
    Hear(0, {"matchend", "defeat"});
    ASSERT_EQ(owner_->ended.size(), 1u);
    EXPECT_EQ(owner_->ended[0].winner, 1);
    EXPECT_EQ(owner_->ended[0].reason, "Attacker resigned");
    EXPECT_EQ(owner_->ended[0].moves, 1);
    EXPECT_TRUE(play_->Decided());

    const size_t heard = links_[1]->heard.size();
    Hear(1, Move());
    Hear(1, {"matchend", "defeat"});
    EXPECT_EQ(owner_->ended.size(), 1u);
    EXPECT_EQ(links_[1]->heard.size(), heard);
    EXPECT_EQ(links_[0]->heard.size(), 0u);
    ASSERT_FALSE(owner_->refused.empty());
    EXPECT_EQ(owner_->refused.back(), Refusal::MoveAfterEnd);
}

// Moves played while a player was away are all in the sync it gets on its return, and the
// next move follows it; its old link hears nothing more, nor counts.
TEST_F(MatchPlayTest, AReturningPlayersSyncHoldsEveryMoveBeforeIt) {
    Hear(0, Move());
    play_->Left(1);
    Run();
    const std::shared_ptr<HeardLink> old = links_[1];
    const size_t old_heard = old->heard.size();
    links_[1] = std::make_shared<HeardLink>();
    play_->Returned(1, links_[1], "Ann", std::nullopt);
    Run();
    ASSERT_FALSE(links_[1]->heard.empty());
    EXPECT_EQ(links_[1]->heard[0].action, "sync");
    const SyncInfo info = SyncInfoFromJson(links_[1]->heard[0].value);
    EXPECT_EQ(info.board, mirror_.BoardText());
    EXPECT_EQ(info.current_team, 1);
    EXPECT_EQ(links_[1]->heard[1], (Message{"opponent", "Ann"}));
    EXPECT_EQ(links_[0]->heard.back(), (Message{"opponentback", ""}));

    play_->Hear(old, MoveMessage(mirror_.AnyLegalMove(rng_)), {});  // a replaced link's
    Run();                                                          // last words
    EXPECT_EQ(play_->Moves().size(), 1u);
    Hear(1, Move());
    EXPECT_EQ(play_->Moves().size(), 2u);
    EXPECT_EQ(old->heard.size(), old_heard);
}

// The grace period's end counts only while the player is still away.
TEST_F(MatchPlayTest, AForfeitCountsOnlyWhileThePlayerIsAway) {
    play_->Forfeit(1);
    Run();
    EXPECT_TRUE(owner_->ended.empty());
    play_->Left(1);
    play_->Forfeit(1);
    Run();
    ASSERT_EQ(owner_->ended.size(), 1u);
    EXPECT_EQ(owner_->ended[0].winner, 0);
    EXPECT_EQ(owner_->ended[0].reason, "Defender stayed away");
}

// The King one move from an open corner on Copenhagen, the computer playing the attackers. Its
// two plies see the King's reply at every difficulty; what it may miss is the move that blocks
// him: a root move skipped at random below difficulty 1, or the inverse of its own last move,
// which it never rates.
#include <gtest/gtest.h>

#include "ai/ai.h"
#include "rules/move_text.h"
#include "rules/rules_match.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;

namespace {

Rules Copenhagen() {
    Rules r;
    r.enclosure = r.shield_wall = r.defenders_fort = r.kings_throne = r.corner_exit = true;
    return r;
}

// The attacker on (0, 2) guards the left edge; stepping to (3, 2) takes the defenders on (4, 2)
// and (3, 1), and the King on (3, 4) may then walk to (0, 4), over the open edge to the exit.
const std::vector<std::string> kGuarded = {
    "x..ttttt..x",  //
    ".....t.....",  //
    "........Tt.",  //
    "t....T....t",  //
    "t...TTT...t",  //
    "tt.TThTT.tt",  //
    "...KTTT...t",  //
    ".....T....t",  //
    "t...Tt.....",  //
    "...T.......",  //
    "x..ttttt..x",  //
};

// After those two moves. The only block left is 3,2-0,2; 7,10-7,8 takes the defender on (8, 8).
const std::vector<std::string> kThreatened = {
    "x..ttttt..x",  //
    ".....t.....",  //
    "........Tt.",  //
    "t....T....t",  //
    "t...TTT...t",  //
    "tt.TThTT.tt",  //
    "K...TTT...t",  //
    ".....T....t",  //
    "...t.t.....",  //
    "...........",  //
    "x..ttttt..x",  //
};

const Move kBlock(3, 2, 0, 2);
const Move kCapture(7, 10, 7, 8);
const Move kEscape(0, 4, 0, 0);
constexpr int kSeeds = 20;

// The attackers' choice on kThreatened after `history`, and whether the King then got out.
struct Outcome {
    Move played;
    bool escaped = false;
};

Outcome PlayThreatened(float difficulty, uint64_t seed, const std::vector<Move>& history) {
    RulesMatch match(DiagramBoard(kThreatened, Copenhagen()));
    BoardRules rules;
    rules.board = match.Board().board;
    for (const Move& m : history)
        rules.AddToHistory(m, 0);
    AI ai(difficulty, 11, 11, rules);
    ai.Seed(seed);
    Tiles copy = AI::CopyTiles(rules.GetTiles());
    Outcome out;
    out.played = ai.GetMove(copy, 0);
    std::vector<std::string> events;
    EXPECT_EQ(match.Play(out.played, events), "");
    out.escaped = match.Play(kEscape, events).empty() && match.Winner() == kDefenders;
    return out;
}

float Rating(AI& ai, Tiles& tiles, const Move& m) {
    const PiecePtr piece = tiles[size_t(ai.Idx(m.from))]->piece;
    const auto captures = ai.MakeMove(tiles, ai.Idx(m.from), ai.Idx(m.to));
    const float v = ai.MinMax(1, tiles, -10000.0f, 10000.0f, false);
    ai.UndoMove(tiles, piece, m, captures);
    return v;
}

}  // namespace

TEST(AiCornerEscape, TwoPliesSeeTheEscapeAndRateTheBlockFarAboveACapture) {
    BoardRules rules;
    rules.board = DiagramBoard(kThreatened, Copenhagen());
    AI ai(1.0f, 11, 11, rules);
    Tiles copy = AI::CopyTiles(rules.GetTiles());
    ai.GetMove(copy, 0);  // sets the board and the depth
    ASSERT_EQ(ai.max_depth, 2);
    // 24 attackers and 13 defenders: the blocked King counts -150, the escaped one -500.
    EXPECT_EQ(Rating(ai, copy, kBlock), 240 - 130 - 150);
    EXPECT_EQ(Rating(ai, copy, kCapture), 240 - 120 - 500);
    for (const Move& m : ai.AllMoves(copy, 0)) {
        if (m != kBlock) {
            EXPECT_LE(Rating(ai, copy, m), -380) << MoveText(m) << " leaves the corner open";
        }
    }
}

TEST(AiCornerEscape, AtDifficultyOneTheBlockIsAlwaysPlayed) {
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        const Outcome o = PlayThreatened(1.0f, seed, {});
        EXPECT_EQ(o.played, kBlock) << seed;
        EXPECT_FALSE(o.escaped) << seed;
    }
}

TEST(AiCornerEscape, BelowDifficultyOneTheBlockIsSometimesSkippedAndTheKingEscapes) {
    // The set-up screen's slider gives 0.5 at "Easy" and 1 at "Hard".
    for (const float difficulty : {0.5f, 0.75f}) {
        int blocked = 0;
        for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
            const Outcome o = PlayThreatened(difficulty, seed, {});
            blocked += o.played == kBlock;
            EXPECT_EQ(o.escaped, o.played != kBlock) << difficulty << " seed " << seed;
        }
        EXPECT_GT(blocked, 0) << difficulty;
        EXPECT_LT(blocked, kSeeds) << difficulty;
    }
}

TEST(AiCornerEscape, TheBlockThatUndoesItsOwnLastMoveIsNeverRated) {
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        const Outcome o = PlayThreatened(1.0f, seed, {Move(0, 2, 3, 2)});
        EXPECT_EQ(o.played, kCapture) << seed << ": the best of the moves it rates";
        EXPECT_TRUE(o.escaped) << seed;
    }
}

TEST(AiCornerEscape, AtHardItStepsOffItsGuardToCaptureTwoThenCannotStepBack) {
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        RulesMatch match(DiagramBoard(kGuarded, Copenhagen()));
        AI ai(1.0f, 11, 11, match.Board());
        ai.Seed(seed);
        std::vector<std::string> events;
        Tiles copy = AI::CopyTiles(match.Board().GetTiles());
        const Move first = ai.GetMove(copy, 0);
        ASSERT_EQ(first, Move(0, 2, 3, 2)) << seed << ": two defenders for nothing, it seems";
        ASSERT_EQ(match.Play(first, events), "");
        EXPECT_EQ(events.size(), 2u) << "both defenders taken";
        ASSERT_EQ(match.Play(Move(3, 4, 0, 4), events), "");
        copy = AI::CopyTiles(match.Board().GetTiles());
        const Move second = ai.GetMove(copy, 0);
        EXPECT_EQ(second, kCapture) << seed;
        ASSERT_EQ(match.Play(second, events), "");
        ASSERT_EQ(match.Play(kEscape, events), "");
        EXPECT_EQ(match.Winner(), kDefenders) << seed;
        EXPECT_EQ(match.EndReason(), "the King escaped");
    }
}

// The search's answers recorded for fixed seeds: the chosen move, the node count, the best
// rating and a hash of every root rating in shuffled order. Any change to move generation,
// capture order, evaluation or pruning shows up here; a faster search must reproduce them all.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <iomanip>

#include "ai/ai.h"
#include "boards/serialize.h"
#include "rules/move_text.h"
#include "rules/rules_match.h"

using namespace Tafl;

namespace {

struct Answer {
    std::string best;  // "fx,fy-tx,ty"
    int moves_evaled = 0;
    float best_rating = 0;
    uint64_t ratings_hash = 0;  // 0 when some root moves are skipped at random
};

struct Case {
    const char* file;  // under the source tree
    int team;
    uint64_t seed;
    float difficulty;
    Answer expected;
};

uint64_t Mix(uint64_t hash, uint64_t value) {
    // FNV-1a over the 8 bytes of value.
    for (int i = 0; i < 8; ++i) {
        hash ^= (value >> (8 * i)) & 0xff;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

BoardPtr Load(const std::string& file) {
    return Serialize::LoadBoard(std::string(TAFL_SOURCE_DIR) + "/" + file, false);
}

// GetMove's answer, and the root ratings rebuilt through the public MinMax with the same draws
// (at difficulty 1 the skip draw never skips, so only the shuffle matters).
Answer Search(const Case& c) {
    BoardRules bm;
    bm.board = Load(c.file);
    Answer got;
    AI ai(c.difficulty, bm.Width(), bm.Height(), bm);
    ai.Seed(c.seed);
    Tiles copy = AI::CopyTiles(bm.GetTiles());
    got.best = MoveText(ai.GetMove(copy, c.team));
    got.moves_evaled = ai.moves_evaled;
    ai.Seed(c.seed);
    std::vector<Move> moves = ai.AllMoves(copy, c.team);
    ai.Shuffle(moves);
    const int depth = bm.Width() < 8 ? 3 : 2;
    float best = c.team == 0 ? -9999.0f : 9999.0f;
    Move best_move = moves[0];
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const Move& m : moves) {
        const PiecePtr piece = copy[size_t(ai.Idx(m.from))]->piece;
        const auto captures = ai.MakeMove(copy, ai.Idx(m.from), ai.Idx(m.to));
        const float v = ai.MinMax(depth - 1, copy, -10000.0f, 10000.0f, c.team != 0);
        ai.UndoMove(copy, piece, m, captures);
        hash = Mix(Mix(hash, uint64_t(ai.Idx(m.from)) << 32 | uint64_t(ai.Idx(m.to))),
                   std::bit_cast<uint32_t>(v));
        if (c.team == 0 ? v > best : v < best) {
            best = v;
            best_move = m;
        }
    }
    // The rebuilt ratings must pick GetMove's own answer.
    if (c.difficulty == 1.0f && MoveText(best_move) != got.best)
        got.best += " but the ratings pick " + MoveText(best_move);
    got.best_rating = best;
    got.ratings_hash = c.difficulty < 1.0f ? 0 : hash;
    return got;
}

std::string Row(const Case& c, const Answer& a) {
    char text[256];
    std::snprintf(text, sizeof text, "{\"%s\", %d, %llu, %.2ff, {\"%s\", %d, %.9g, 0x%016llxull}},",
                  c.file, c.team, static_cast<unsigned long long>(c.seed), double(c.difficulty),
                  a.best.c_str(), a.moves_evaled, double(a.best_rating),
                  static_cast<unsigned long long>(a.ratings_hash));
    return text;
}

// Recorded from the search before it was optimised.
const Case kCases[] = {
#include "tests/ai/recorded_moves.inc"
};

}  // namespace

TEST(AiRecordedMoves, EveryPositionKeepsItsAnswer) {
    for (const Case& c : kCases) {
        const Answer got = Search(c);
        const Answer& want = c.expected;
        const bool same =
            got.best == want.best && got.moves_evaled == want.moves_evaled &&
            std::bit_cast<uint32_t>(got.best_rating) == std::bit_cast<uint32_t>(want.best_rating) &&
            got.ratings_hash == want.ratings_hash;
        EXPECT_TRUE(same) << "recorded: " << Row(c, want) << "\n     got: " << Row(c, got);
    }
}

// Whole games, computer against computer under the full rules: every position the games reach
// is searched, so the recorded move lists cover captures, the shield wall and forts in play.
struct Game {
    const char* file;
    uint64_t seed;
    float difficulty;
    int plies;
    const char* moves;  // the moves played, space separated
    long long nodes;    // moves_evaled summed over the game
};

const Game kGames[] = {
#include "tests/ai/recorded_games.inc"
};

TEST(AiRecordedMoves, WholeGamesKeepTheirMoves) {
    for (const Game& g : kGames) {
        RulesMatch match(Load(g.file));
        AI ai(g.difficulty, match.Board().Width(), match.Board().Height(), match.Board());
        ai.Seed(g.seed);
        std::string played;
        long long nodes = 0;
        for (int i = 0; i < g.plies && match.Active(); ++i) {
            Tiles copy = AI::CopyTiles(match.Board().GetTiles());
            const Move m = ai.GetMove(copy, match.CurrentTeam());
            nodes += ai.moves_evaled;
            std::vector<std::string> events;
            ASSERT_EQ(match.Play(m, events), "") << g.file << " ply " << i;
            played += (played.empty() ? "" : " ") + MoveText(m);
        }
        EXPECT_TRUE(played == g.moves && nodes == g.nodes)
            << "got: {\"" << g.file << "\", " << g.seed << ", " << std::fixed
            << std::setprecision(1) << g.difficulty << "f, " << g.plies << ", \"" << played
            << "\", " << nodes << "},";
    }
}

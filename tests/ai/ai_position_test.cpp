// The search's position against the tiles it is made from, on positions reached in real games:
// the same moves in the same order as the tiles' own generator, every move made on both with
// the same captures and undone to the same key, the tiles' rating bit for bit, and the same
// minimax value as a plain alpha-beta over the AI's tiles operations.
#include <gtest/gtest.h>

#include <bit>

#include "ai/ai.h"
#include "boards/serialize.h"
#include "rules/move_generation.h"
#include "rules/position.h"
#include "rules/rules_match.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;

namespace {

// MinMax as it reads over the tiles, with the public operations of the AI.
float TilesMinMax(AI& ai, int depth, Tiles& s, float alpha, float beta, bool is_max) {
    if (depth == 0)
        return ai.EvalBoard(s);
    const std::vector<Move> moves = ai.AllMoves(s, is_max ? 0 : 1);
    if (moves.empty())
        return ai.EvalBoard(s);
    float value = is_max ? -9999.0f : 9999.0f;
    for (const Move& m : moves) {
        const PiecePtr piece = s[size_t(ai.Idx(m.from))]->piece;
        const auto captures = ai.MakeMove(s, ai.Idx(m.from), ai.Idx(m.to));
        if (piece->IsKing() && ai.isWin(m, s)) {
            value = ai.EvalBoard(s) * static_cast<float>(depth);
        } else {
            value = AI::choose(value, TilesMinMax(ai, depth - 1, s, alpha, beta, !is_max), is_max);
        }
        ai.UndoMove(s, piece, m, captures);
        if (is_max)
            alpha = std::max(value, alpha);
        else
            beta = std::min(value, beta);
        if (beta <= alpha)
            return value;
    }
    return value;
}

// Moves, captures, keys and ratings of every move of both sides, made on both representations.
void ExpectSameRules(const BoardRules& bm, Tiles& tiles, AI& ai, const std::string& where) {
    Position board;
    board.Build(tiles, bm.Width(), bm.Height(), bm.board->rules, ShieldWallOrder::BeforeRemoval);
    ASSERT_TRUE(board.Mirrors(tiles)) << where;
    const uint64_t key = board.Key();
    for (int team : {0, 1}) {
        std::vector<Move> moves;
        GenerateMoves(bm, tiles, team, moves);
        std::vector<PackedMove> packed;
        board.GenerateMoves(team, packed);
        ASSERT_EQ(packed.size(), moves.size()) << where;
        ASSERT_EQ(board.CountMoves(team), moves.size()) << where;
        Position::Captures captures;
        for (size_t i = 0; i < moves.size(); ++i) {
            const Move& m = moves[i];
            const int from = board.Cell(m.from.x, m.from.y);
            const int to = board.Cell(m.to.x, m.to.y);
            ASSERT_EQ(packed[i], PackMove(from, to)) << where << " move " << i;
            const PiecePtr piece = tiles[size_t(ai.Idx(m.from))]->piece;
            const auto want = ai.MakeMove(tiles, ai.Idx(m.from), ai.Idx(m.to));
            board.MakeMove(from, to, captures);
            ASSERT_EQ(captures.cells.size(), want.size()) << where << ' ' << m.ToString();
            for (size_t k = 0; k < want.size(); ++k)
                EXPECT_EQ(captures.cells[k], board.Cell(want[k].x, want[k].y)) << where;
            EXPECT_TRUE(board.Mirrors(tiles)) << where << ' ' << m.ToString();
            EXPECT_EQ(board.Key(), board.ComputeKey()) << where << ' ' << m.ToString();
            if (piece->IsKing()) {
                EXPECT_EQ(board.KingEscaped(to), ai.isWin(m, tiles))
                    << where << ' ' << m.ToString();
            }
            board.UndoMove(from, to, captures);
            ai.UndoMove(tiles, piece, m, want);
            ASSERT_TRUE(board.Mirrors(tiles)) << where << ' ' << m.ToString();
            ASSERT_EQ(board.Key(), key) << where << ' ' << m.ToString();
        }
    }
}

// The referee's position, its tiles and a board written back from the position agree.
void ExpectRefereeInStep(const RulesMatch& match, const std::string& where) {
    const Position& position = match.GetPosition();
    ASSERT_TRUE(position.Mirrors(match.Board().GetTiles())) << where;
    const Position fresh(*match.Board().board, ShieldWallOrder::AfterCustodial,
                         match.CurrentTeam());
    EXPECT_EQ(position.Key(), fresh.Key()) << where;
    EXPECT_EQ(Serialize::BoardToJson(*position.ToBoard()),
              Serialize::BoardToJson(*match.Board().board))
        << where;
    EXPECT_EQ(position.Victory(), match.Board().CheckVictory()) << where;
}

struct GameCase {
    const char* map;
    uint64_t seed;
    float def_bias;  // a weight that is not a whole number rates by summing the squares
};

}  // namespace

TEST(AiPosition, AgreesWithTheTilesAndTheSearchThroughWholeGames) {
    for (const GameCase& g :
         {GameCase{"brandubh.json", 3, 1.0f}, GameCase{"ard_ri.json", 4, 1.0f},
          GameCase{"copenhagen.json", 5, 1.0f}, GameCase{"copenhagen.json", 6, 1.3f},
          GameCase{"tablut.json", 7, 0.7f}, GameCase{"gokstad.json", 8, 1.0f}}) {
        RulesMatch match(
            Serialize::LoadBoard(std::string(TAFL_SOURCE_DIR) + "/assets/maps/" + g.map, false));
        AI player(0.5f, match.Board().Width(), match.Board().Height(), match.Board());
        player.Seed(g.seed);
        for (int ply = 0; ply < 30 && match.Active(); ++ply) {
            const std::string where = std::string(g.map) + " ply " + std::to_string(ply);
            Tiles tiles = AI::CopyTiles(match.Board().GetTiles());
            AI judge(1.0f, match.Board().Width(), match.Board().Height(), match.Board());
            judge.def_bias = g.def_bias;
            judge.GetMove(tiles, match.CurrentTeam());  // the board, the values, the stopwatch
            ExpectSameRules(match.Board(), tiles, judge, where);
            ExpectRefereeInStep(match, where);
            if (ply % 5 == 0) {
                const bool is_max = match.CurrentTeam() == 0;
                const float fast = judge.MinMax(2, tiles, -10000.0f, 10000.0f, is_max);
                const float plain = TilesMinMax(judge, 2, tiles, -10000.0f, 10000.0f, is_max);
                EXPECT_EQ(std::bit_cast<uint32_t>(fast), std::bit_cast<uint32_t>(plain)) << where;
            }
            std::vector<std::string> events;
            Tiles search_copy = AI::CopyTiles(match.Board().GetTiles());
            ASSERT_EQ(match.Play(player.GetMove(search_copy, match.CurrentTeam()), events), "");
        }
    }
}

TEST(AiPosition, ShieldWallDoubleListingAndForts) {
    Rules wall;
    wall.shield_wall = true;
    wall.corner_exit = true;
    wall.enclosure = true;
    const std::vector<std::vector<std::string>> positions = {
        {".....", ".....", ".t...", "tT..t"},  // a victim both tests take
        {"x.........x", "...........", "...........", "...........", "...........", ".....H.....",
         "...........", "...........", "...........", "..tttt.t...", "x.TTTT...tx"},
        {"x.....x", ".......", "...t...", "..TTT..", "..T.T..", "..TKT..", "x.....x"},
        {"x.....x", ".......", ".......", "...t...", "..tKt..", ".......", "x.....x"},
        // Runs on both sides of the mover: only the clockwise one is taken.
        {"x.....x", ".......", ".......", "...t...", ".......", ".tt.tt.", "tTT.TTt"},
        // Runs closed by an empty exit corner, one of them holding the King.
        {"x.....x", ".......", ".......", "..t....", ".......", ".t.....", "xT....x"},
        {"x.....x", ".......", ".......", "...t...", ".......", ".tt.tt.", "xTK.TTt"},
        // The corner belongs to the left edge, so this is no fort for a King on the bottom.
        {"x.....x", ".......", ".......", ".......", "......t", "TT.....", ".KT...."},
    };
    for (const auto& rows : positions) {
        BoardRules bm;
        bm.board = DiagramBoard(rows, wall);
        AI ai(1.0f, bm.Width(), bm.Height(), bm);
        Tiles tiles = AI::CopyTiles(bm.GetTiles());
        ai.GetMove(tiles, 0);
        ExpectSameRules(bm, tiles, ai, rows.front());
    }
}

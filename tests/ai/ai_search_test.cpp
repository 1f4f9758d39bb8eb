/*
 * Tests GetMove and the steps beneath it: copying tiles, making and undoing moves, the depth, the
 * skipping of root moves, pruning and stopping early. The search works in place on the tiles it is
 * handed, so several tests compare piece addresses before and after. Seeds fix the random draws,
 * which lets a second AI predict the first one's shuffle. Ratings are checked against a plain
 * minimax that visits every move.
 */
#include <gtest/gtest.h>

#include "ai/ai.h"
#include "boards/serialize.h"
#include "tests/support/built_in_maps.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;

namespace {

// An AI on its own board, with its log lines kept. The log callback holds this object's address,
// so a Search must stay where it was built.
struct Search {
    BoardRules bm;
    std::unique_ptr<AI> ai;
    std::vector<std::string> log;
    explicit Search(BoardPtr board, float difficulty = 1.0f, uint64_t seed = 7) {
        bm.board = std::move(board);
        ai = std::make_unique<AI>(difficulty, bm.Width(), bm.Height(), bm);
        ai->Seed(seed);
        ai->SetLog([this](const std::string& line) { log.push_back(line); });
    }
};

// Which piece object stands where.
std::vector<const Piece*> Layout(const Tiles& tiles) {
    std::vector<const Piece*> out;
    for (const TilePtr& t : tiles)
        out.push_back(t->piece.get());
    return out;
}

// Minimax without pruning over the same generator, moves and evaluation.
float PlainMinMax(AI& ai, int depth, Tiles& s, bool is_max) {
    if (depth == 0)
        return ai.EvalBoard(s);
    const std::vector<Move> moves = ai.AllMoves(s, is_max ? 0 : 1);
    if (moves.empty())
        return ai.EvalBoard(s);
    float value = is_max ? -9999.0f : 9999.0f;
    for (const Move& m : moves) {
        // Fetched before the move empties the square, because UndoMove needs the piece to put
        // back.
        const PiecePtr piece = s[size_t(ai.Idx(m.from))]->piece;
        const auto captures = ai.MakeMove(s, ai.Idx(m.from), ai.Idx(m.to));
        value = AI::choose(value, PlainMinMax(ai, depth - 1, s, !is_max), is_max);
        ai.UndoMove(s, piece, m, captures);
    }
    return value;
}

}  // namespace

TEST(AiSearch, TheCopyIsRestoredExactly) {
    for (const char* map : {"brandubh.json", "copenhagen.json"}) {
        Search s(LoadMap(map));
        Tiles copy = AI::CopyTiles(s.bm.GetTiles());
        // Taken once for both searches: the second side starts from whatever the first left
        // behind.
        const auto before = Layout(copy);
        for (int team : {0, 1})
            s.ai->GetMove(copy, team);
        EXPECT_EQ(Layout(copy), before) << map;
    }
}

TEST(AiSearch, CopyTilesSharesNothing) {
    Search s(LoadMap("brandubh.json"));
    const Tiles copy = AI::CopyTiles(s.bm.GetTiles());
    ASSERT_EQ(copy.size(), s.bm.GetTiles().size());
    for (size_t i = 0; i < copy.size(); ++i) {
        const Tile& live = *s.bm.GetTiles()[i];
        EXPECT_NE(copy[i].get(), &live);
        EXPECT_EQ(copy[i]->x, live.x);
        if (live.piece) {
            // These pointers compare by address, so an equal piece passes only if it is a separate
            // object; the search can then move its copy without touching the live board.
            EXPECT_NE(copy[i]->piece, live.piece);
            EXPECT_EQ(copy[i]->piece->type, live.piece->type);
        }
        if (live.obj) {
            EXPECT_NE(copy[i]->obj, live.obj);
        }
    }
}

TEST(AiSearch, DepthFollowsTheWidth) {
    for (auto [map, depth] :
         {std::pair{"brandubh.json", 3}, {"tablut.json", 2}, {"copenhagen.json", 2}}) {
        Search s(LoadMap(map));
        Tiles copy = AI::CopyTiles(s.bm.GetTiles());
        // max_depth is set by GetMove, so it is read only after a search. The 7-wide board gets
        // three plies, the wider ones two.
        s.ai->GetMove(copy, 0);
        EXPECT_EQ(s.ai->max_depth, depth) << map;
    }
}

TEST(AiSearch, DifficultyZeroPlaysTheFirstShuffledMove) {
    Search s(LoadMap("copenhagen.json"), 0.0f, 42);
    Search twin(LoadMap("copenhagen.json"), 0.0f, 42);
    Tiles copy = AI::CopyTiles(s.bm.GetTiles());
    // The twin has the same seed and has drawn nothing yet, so its shuffle gives the order GetMove
    // will use. At difficulty 0 the skip draw passes over each root move, which leaves the first
    // in that order as the answer.
    std::vector<Move> moves = twin.ai->AllMoves(copy, 0);
    twin.ai->Shuffle(moves);
    EXPECT_EQ(s.ai->GetMove(copy, 0), moves[0]);
    EXPECT_EQ(s.ai->moves_evaled, 0) << "nothing rated";
    EXPECT_EQ(s.log.front(), "Moves evaluated: 0");
    EXPECT_TRUE(s.log.back().starts_with("time: ") && s.log.back().ends_with("s"));
}

TEST(AiSearch, TheOnlyMoveIsPlayedEvenWhenItUndoesTheLastOne) {
    // The attacker on (1, 2) can only step right, back to where it just came from.
    Search s(DiagramBoard({"Tt.", "TTT", "TTT"}));
    // Added after the AI was built, yet it still counts: the AI reads the history from this board
    // when it searches.
    s.bm.AddToHistory(Move(2, 2, 1, 2), 0);
    Tiles copy = AI::CopyTiles(s.bm.GetTiles());
    ASSERT_EQ(s.ai->AllMoves(copy, 0), std::vector<Move>{Move(1, 2, 2, 2)});
    EXPECT_EQ(s.ai->GetMove(copy, 0), Move(1, 2, 2, 2));
    EXPECT_EQ(s.ai->moves_evaled, 0) << "skipped, so returned unrated";
}

TEST(AiSearch, PruningDoesNotChangeAnyRootRating) {
    Rules exits;
    exits.corner_exit = true;  // and no exit fixture: no King move can win
    const std::vector<std::vector<std::string>> positions = {
        {".t.....", "...T...", "t..K..t", ".T.....", "....t..", "..T....", "...t..."},
        {"..t....", ".T.t...", "...T...", "t..K.Tt", ".......", "..t.T..", "t......"},
    };
    for (const auto& rows : positions) {
        Search s(DiagramBoard(rows, exits));
        Tiles copy = AI::CopyTiles(s.bm.GetTiles());
        s.ai->GetMove(copy, 1);  // sets the board and depth 3
        for (int team : {0, 1}) {
            for (const Move& m : s.ai->AllMoves(copy, team)) {
                const PiecePtr piece = copy[size_t(s.ai->Idx(m.from))]->piece;
                const auto captures = s.ai->MakeMove(copy, s.ai->Idx(m.from), s.ai->Idx(m.to));
                // The window is wider than the 9999 both searches start from, so the pruned result
                // is an exact value and not just a bound. After a move by side 0 the minimising
                // side replies, hence team != 0.
                const float pruned = s.ai->MinMax(2, copy, -10000.0f, 10000.0f, team != 0);
                const float plain = PlainMinMax(*s.ai, 2, copy, team != 0);
                s.ai->UndoMove(copy, piece, m, captures);
                EXPECT_EQ(pruned, plain) << m.ToString();
            }
        }
    }
}

TEST(AiSearch, ACaptureSeenByBothTestsIsListedTwiceAndRestored) {
    Rules wall;
    wall.shield_wall = true;
    Search s(DiagramBoard({".....", ".....", ".t...", "tT..t"}, wall));
    Tiles copy = AI::CopyTiles(s.bm.GetTiles());
    const auto before = Layout(copy);
    // Tiles are indexed row by row from the bottom left, so 4 is (4, 0) and 2 is (2, 0). Landing
    // there traps the defender on (1, 0) between two attackers, and also closes a wall of one
    // along the edge with (1, 1) in front.
    const PiecePtr mover = copy[4]->piece;
    const auto captures = s.ai->MakeMove(copy, 4, 2);
    ASSERT_EQ(captures.size(), 2u);
    EXPECT_EQ(captures[0].piece, captures[1].piece);
    EXPECT_EQ(copy[1]->piece, nullptr);
    // The undo meets the same piece twice and must still end with it on its square once.
    s.ai->UndoMove(copy, mover, Move(4, 0, 2, 0), captures);
    EXPECT_EQ(Layout(copy), before);
    EXPECT_EQ(s.ai->moves_evaled, 1);
}

TEST(AiSearch, AStoppedSearchEndsAsATimedOutOneDoes) {
    Search s(LoadMap("brandubh.json"));
    // Stopped before the search begins, so this also shows that GetMove does not clear the
    // request.
    s.ai->Stop();
    Tiles copy = AI::CopyTiles(s.bm.GetTiles());
    const Move m = s.ai->GetMove(copy, 0);
    EXPECT_NE(m, Move());
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "timeout"), s.log.end());
}

TEST(AiSearch, TimeOutStillReturnsAMove) {
    Search s(LoadMap("brandubh.json"));
    // A limit below zero is already over at the start, so the test does not depend on the
    // machine's speed.
    s.ai->time_out = -1;
    Tiles copy = AI::CopyTiles(s.bm.GetTiles());
    const Move m = s.ai->GetMove(copy, 0);
    EXPECT_NE(m, Move());
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "timeout"), s.log.end());
}

/*
 * Plays random games in step on the engine's Position and on RulesMatch, the referee, and compares
 * the two at each ply. A move is drawn from the engine's own list, played by the referee first and
 * by the engine second, and then the cells, counts, King and hash are held against the referee's
 * board. The Undo records pile up during a game and are unwound at its end. A separate test covers
 * a board size that Build refuses.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "ai/strong/position.h"
#include "boards/serialize.h"
#include "rules/board_fixtures.h"
#include "rules/move_generation.h"
#include "rules/rules_match.h"

using namespace Tafl;
using Strong::Outcome;

namespace {

const char* const kMaps[] = {"brandubh.json",   "ard_ri.json",     "tablut.json",
                             "copenhagen.json", "fetlar.json",     "tawlbwrdd.json",
                             "gokstad.json",    "coppergate.json", "alea_evangelii.json"};

// Each bit of flags switches one rule, so 0 clears these five, 31 sets them and 5 gives enclosure
// with defenders_fort. The fixtures are applied after the rules are set, so they go by the flags
// and not by the values loaded with the map.
BoardPtr MapWithRules(const std::string& name, int flags) {
    BoardRules bm;
    bm.board = Serialize::LoadBoard(std::string(TAFL_SOURCE_DIR) + "/assets/maps/" + name, false);
    Rules& r = bm.board->rules;
    r.enclosure = flags & 1;
    r.shield_wall = flags & 2;
    r.defenders_fort = flags & 4;
    r.kings_throne = flags & 8;
    r.corner_exit = flags & 16;
    ApplyRuleFixtures(bm);
    return bm.board;
}

// The engine's cells hold exactly the tiles' pieces, its counts and its King follow them.
void ExpectSameBoard(const Strong::Position& pos, const Board& board) {
    // Index 0 counts the attackers, index 1 everyone else. king stays 0 when no defending King is
    // found, and KingCell() must then be 0 as well.
    std::array<int, 2> counts{};
    int king = 0;
    for (int y = 0; y < board.height; ++y) {
        for (int x = 0; x < board.width; ++x) {
            const Piece* p = board.tiles[size_t(x + y * board.width)]->piece.get();
            if (p != nullptr) {
                ++counts[p->team == kAttackers ? 0 : 1];
                if (p->IsKing() && p->team != kAttackers && king == 0)
                    king = pos.Cell(x, y);
            }
            const uint8_t code = pos.At(pos.Cell(x, y));
            ASSERT_EQ(p == nullptr, code == Strong::Position::kEmpty) << Point(x, y).ToString();
            if (p != nullptr) {
                EXPECT_EQ(Strong::Position::TeamOf(code), p->team) << Point(x, y).ToString();
                EXPECT_EQ((code & Strong::Position::kKing) != 0, p->IsKing())
                    << Point(x, y).ToString();
            }
        }
    }
    EXPECT_EQ(pos.Count(0), counts[0]);
    EXPECT_EQ(pos.Count(1), counts[1]);
    EXPECT_EQ(pos.KingCell(), king);
}

}  // namespace

// Random games on every map under many rule sets: the engine's moves, captures and results are
// the referee's, and undoing every move gives back the starting position and hash.
TEST(StrongPosition, PlaysEveryRuleAsTheReferee) {
    std::mt19937 rng(11);
    int games = 0;
    for (const char* map : kMaps) {
        // No rules, all five, and two random sets. The generator's seed is fixed, so a failing set
        // comes up again on the next run; 9 maps by 4 sets make the 36 games counted at the end.
        for (int flags : {0, 31, int(rng() % 32), int(rng() % 32)}) {
            RulesMatch match(MapWithRules(map, flags));
            Strong::Position pos;
            pos.Build(*match.Board().board, 0);
            const uint64_t start_hash = pos.Hash();
            std::vector<Strong::Position::Undo> undos;
            Strong::MoveList list;
            for (int ply = 0; ply < 150 && match.Active(); ++ply) {
                pos.Generate(list);
                std::vector<Move> reference;
                GenerateMoves(match.Board(), match.Board().GetTiles(), match.CurrentTeam(),
                              reference);
                // The lists are compared index by index, so the engine has to generate its moves
                // in GenerateMoves's order, not merely the same set.
                ASSERT_EQ(size_t(list.size), reference.size()) << map << " ply " << ply;
                for (int i = 0; i < list.size; ++i)
                    ASSERT_EQ(pos.ToMove(list.moves[size_t(i)]), reference[size_t(i)]);
                const Strong::PackedMove m = list.moves[rng() % size_t(list.size)];
                undos.emplace_back();
                std::vector<std::string> events;
                // Read before Play passes the turn, because the engine's outcome is told from the
                // mover's side.
                const int mover = match.CurrentTeam();
                ASSERT_EQ(match.Play(pos.ToMove(m), events), "");
                const Outcome outcome = pos.Make(m, undos.back());
                ExpectSameBoard(pos, *match.Board().board);
                // A Position built afresh from the referee's board must hash like the one updated
                // move by move, which shows up any piece or turn the update forgot.
                Strong::Position fresh;
                fresh.Build(*match.Board().board, pos.SideToMove());
                ASSERT_EQ(fresh.Hash(), pos.Hash()) << map << " ply " << ply;
                if (outcome != Outcome::None) {
                    ASSERT_FALSE(match.Active()) << map << " ply " << ply;
                    EXPECT_EQ(match.Winner(), outcome == Outcome::MoverWins ? mover : 1 - mover);
                } else if (!match.Active()) {
                    // Only the rules beyond the board itself may have ended it.
                    pos.Generate(list);
                    const bool trapped = !list.can_step;
                    EXPECT_TRUE(trapped || match.EndReason() == "the other side repeated its move")
                        << map << ": " << match.EndReason();
                }
            }
            ++games;
            // Last move first: a record can only be taken back on the board its move left behind.
            for (auto it = undos.rbegin(); it != undos.rend(); ++it)
                pos.Unmake(*it);
            EXPECT_EQ(pos.Hash(), start_hash);
            EXPECT_EQ(pos.SideToMove(), 0);
        }
    }
    EXPECT_EQ(games, 36);
}

// The tiles are left unfilled, so Build has to refuse on width and height before it reads any of
// them.
TEST(StrongPosition, RefusesABoardTooLargeWithAClearMessage) {
    Board board;
    board.width = 40;
    board.height = 40;
    Strong::Position pos;
    try {
        pos.Build(board, 0);
        FAIL() << "a 40x40 board was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("40x40"), std::string::npos) << e.what();
    }
}

// The game executes every move on its tiles while its referee plays the same move on a copy:
// the two boards must never part, or the referee would judge a board nobody sees.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "boards/serialize.h"
#include "rules/board_fixtures.h"
#include "rules/move_execution.h"
#include "rules/move_generation.h"
#include "rules/rules_match.h"
#include "tests/support/built_in_maps.h"

using namespace Tafl;

namespace {

// Who stands where: one letter a square.
std::string Pieces(const Board& board) {
    // The text follows the order of board.tiles, so two boards compare square by square only while
    // both keep their tiles in the same order.
    std::string out;
    for (const TilePtr& tile : board.tiles) {
        const PiecePtr& piece = tile->piece;
        // The king is asked for before the team, so he shows as K whatever his team; a team other
        // than 0 gives T.
        out += piece == nullptr ? '.' : piece->IsKing() ? 'K' : piece->team == 0 ? 't' : 'T';
    }
    return out;
}

struct RuleCase {
    const char* name;
    bool shield_wall;
    bool fort;
    bool corner_exit;
    bool throne;
};

class MatchReferee : public testing::TestWithParam<RuleCase> {};

std::string CaseName(const testing::TestParamInfo<RuleCase>& c) {
    return c.param.name;
}

TEST_P(MatchReferee, KeepsTheGamesBoardThroughRandomMatches) {
    const RuleCase& c = GetParam();
    // A fixed seed gives the same picks on each run. The generator is shared by the maps, so a
    // change in one map's match also changes the matches after it.
    std::mt19937 random(7);
    for (const std::string& file : BuiltInMapFiles()) {
        BoardRules game;
        game.board = LoadMap(file);
        ASSERT_NE(game.board, nullptr) << file;
        game.board->rules.shield_wall = c.shield_wall;
        game.board->rules.defenders_fort = c.fort;
        game.board->rules.corner_exit = c.corner_exit;
        game.board->rules.kings_throne = c.throne;
        ApplyRuleFixtures(game);
        // Cloned only after the rules and fixtures are set, so the referee starts from the same
        // board under the same rules.
        RulesMatch referee(Serialize::DeepClone(game.board));
        MoveObserver quiet;
        for (int ply = 0; ply < 120 && referee.Active(); ++ply) {
            std::vector<Move> moves;
            // The moves come from the game's tiles but the side to move from the referee, as the
            // loop keeps no turn itself.
            GenerateMoves(game, game.GetTiles(), referee.CurrentTeam(), moves);
            // An active match must leave a move to its side; an empty list would also make the
            // modulo below divide by zero.
            ASSERT_FALSE(moves.empty()) << file << " ply " << ply;
            const Move move = moves[random() % moves.size()];
            ExecuteMove(game, move, quiet);
            std::vector<MatchEvent> events;
            ASSERT_EQ(referee.Play(move, events), "") << file << " " << move.ToString();
            // Compared after each ply, so a failure names the first move that parts the boards.
            ASSERT_EQ(Pieces(*game.board), Pieces(*referee.Board().board))
                << file << " after " << move.ToString() << " at ply " << ply;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, MatchReferee,
                         testing::Values(RuleCase{"Plain", false, false, false, false},
                                         RuleCase{"ShieldWallAndFort", true, true, false, false},
                                         RuleCase{"CornerExitsAndThrone", false, false, true, true},
                                         RuleCase{"Everything", true, true, true, true}),
                         CaseName);

}  // namespace

/*
 * Drives GameManager and BoardManager without screens and checks what the controller reports
 * through its MatchEvents. The fixture turns each report into a line in `heard_`; the tests lay a
 * board with ToGame, make moves with Play and compare the lines, order included. No frame is
 * stepped after the constructor, so the lines compared were reported within the calls themselves.
 * In the diagrams the last string is row y = 0, and team 0, the attackers, moves first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/headless/headless_driver.h"
#include "match/game_manager.h"
#include "rules/components/board_manager.h"
#include "rules/move_execution.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;

namespace {

// The match controller and the board model alone: no screens, no board visuals.
class MatchEventsTest : public testing::Test {
  protected:
    MatchEventsTest() {
        engine::Scene& scene = driver_.GetScene();
        bm_ = &scene.CreateObject("BoardManager").AddComponent<BoardManager>();
        gm_ = &scene.CreateObject("GameManager").AddComponent<GameManager>();
        driver_.Step();
        MatchEvents& e = gm_->events;
        links_.push_back(e.board_laid.Subscribe([this] { Heard("board laid"); }));
        links_.push_back(e.board_removed.Subscribe([this] { Heard("board removed"); }));
        links_.push_back(e.dice_rolling.Subscribe([this] { Heard("dice"); }));
        links_.push_back(
            e.side_marked.Subscribe([this](int team) { Heard("marked " + std::to_string(team)); }));
        links_.push_back(e.turn_announced.Subscribe(
            [this](int team) { Heard("turn " + std::to_string(team)); }));
        links_.push_back(e.repetition_warned.Subscribe(
            [this](int team) { Heard("repetition " + std::to_string(team)); }));
        links_.push_back(e.decided.Subscribe([this](int winner, WinReason reason) {
            Heard("won " + std::to_string(winner) + " " + std::to_string(static_cast<int>(reason)));
        }));
        links_.push_back(e.match_shown.Subscribe([this] { Heard("shown"); }));
    }

    void Heard(const std::string& what) { heard_.push_back(what); }
    // Plays `move` on the model and tells the controller, as pointer input does.
    void Play(const Move& move) {
        // The board changes before the controller is told, so the controller finds the position
        // after the move.
        MoveObserver quiet;
        ExecuteMove(*bm_, move, quiet);
        gm_->ActionTaken(move);
    }
    // Must build the same text as the `decided` handler in the constructor, since whole lines are
    // compared.
    static std::string Won(int team, WinReason reason) {
        return "won " + std::to_string(team) + " " + std::to_string(static_cast<int>(reason));
    }

    engine::HeadlessDriver driver_;
    BoardManager* bm_ = nullptr;
    GameManager* gm_ = nullptr;
    // Declared after `driver_`, so the connections are destroyed before the scene that holds the
    // controller.
    std::vector<engine::Connection> links_;
    std::vector<std::string> heard_;
};

TEST_F(MatchEventsTest, AMatchIsReportedInTheOrderItHappens) {
    gm_->mode = GameManager::GameMode::Local;
    gm_->ToGame(DiagramBoard({".....", ".K...", ".....", "t...t"}), 1.0f, -1);
    Play(Move(4, 0, 3, 0));
    gm_->ToMenu();
    // Compared whole, so a dice roll, a second marking or a repeated report would fail the test as
    // well.
    const std::vector<std::string> expected = {"board laid", "turn 0", "marked 0",
                                               "shown",      "turn 1", "board removed"};
    EXPECT_EQ(heard_, expected);
}

// No exit visual is needed: the referee's board has the exit.
TEST_F(MatchEventsTest, AnEscapeIsDecidedOnceByTheController) {
    Rules rules;
    rules.corner_exit = true;
    gm_->mode = GameManager::GameMode::Local;
    gm_->ToGame(DiagramBoard({"x...x", ".....", "K....", "t...t"}, rules), 1.0f, -1);
    // The attackers have to open; then the King at (0, 1) runs up his column to the exit at (0,
    // 3).
    Play(Move(4, 0, 3, 0));
    heard_.clear();
    Play(Move(0, 1, 0, 3));
    // Team 1 has already won, so this claim for team 0 must add no report and change no winner.
    gm_->TriggerWin(0, WinReason::Resignation);
    EXPECT_EQ(heard_, (std::vector<std::string>{Won(1, WinReason::KingEscaped)}));
    EXPECT_TRUE(gm_->MatchDecided());
    EXPECT_FALSE(gm_->game_active);
    EXPECT_EQ(gm_->winning_team, 1);
}

// Taken up when the trapped side's turn begins, as the referee found it after the move.
TEST_F(MatchEventsTest, ASideThatCannotMoveLosesAsItsTurnBegins) {
    gm_->mode = GameManager::GameMode::Local;
    // The King at (2, 2) has an attacker on each of his four sides and is the only piece of his
    // team. The attackers' move from (0, 0) to (0, 1) just passes the turn, and the loss is
    // reported in place of "turn 1".
    gm_->ToGame(DiagramBoard({".....", "..t..", ".tKt.", "..t..", "t...."}), 1.0f, -1);
    heard_.clear();
    Play(Move(0, 0, 0, 1));
    EXPECT_EQ(heard_, (std::vector<std::string>{Won(0, WinReason::NoMove)}));
    EXPECT_EQ(gm_->current_team, 1);
}

TEST_F(MatchEventsTest, EveryRepetitionIsWarnedAndTheThirdLosesTheMatch) {
    gm_->mode = GameManager::GameMode::Local;
    gm_->ToGame(DiagramBoard({".....", "..K..", ".....", "t...t"}), 1.0f, -1);
    heard_.clear();
    const Move out(0, 0, 0, 1), back(0, 1, 0, 0), king_out(2, 2, 2, 1), king_back(2, 1, 2, 2);
    // Moves 1 to 4 go out and back once; moves 5 to 9 repeat them and give the five warnings. Move
    // 9 is the attackers' third `out`, so its warning is followed by the loss.
    for (const Move& m : {out, king_out, back, king_back, out, king_out, back, king_back, out})
        Play(m);
    std::vector<std::string> warnings;
    for (const std::string& line : heard_) {
        if (line.rfind("repetition", 0) == 0 || line.rfind("won", 0) == 0)
            warnings.push_back(line);
    }
    // The side on turn repeats from its second out-and-back; its third "out" loses.
    const std::vector<std::string> expected = {"repetition 0", "repetition 1",
                                               "repetition 0", "repetition 1",
                                               "repetition 0", Won(1, WinReason::Repetition)};
    EXPECT_EQ(warnings, expected);
}

}  // namespace

/*
 * Plays matches through MatchHarness, with screens, board visuals and the computer player present,
 * and checks winner, reason, turn, state and log lines. A test starts a mode on a DiagramBoard,
 * makes moves with `Play` and lets game time pass with `RunFor` or `Step`. Coordinates count from
 * the bottom left, so the last string is y = 0; t is an attacker of team 0, T a defender and K the
 * King of team 1. The computer searches on a worker and its result arrives in a later frame, so
 * those tests wait for the tasks and then run frames.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/core/engine.h"
#include "presentation/interaction_manager.h"
#include "tests/match/match_harness.h"
#include "ui/ui_manager.h"

using namespace Tafl;
using Mode = GameManager::GameMode;

namespace {

// The rules not named here keep their defaults.
Rules With(bool enclosure, bool corner_exit) {
    Rules r;
    r.enclosure = enclosure;
    r.corner_exit = corner_exit;
    return r;
}

// Counts lines, not occurrences: a line that holds the fragment twice adds 1.
int Count(const engine::LogCapture& log, const std::string& fragment) {
    int n = 0;
    for (const std::string& line : log.Lines())
        n += line.find(fragment) != std::string::npos;
    return n;
}

}  // namespace

TEST(MatchFlow, LocalMatchKingEscapesOnAnEdgeAndTheBoardStaysUntilTheMenu) {
    MatchHarness h;
    // Debug level is needed, because the victory line counted below is not captured at Normal
    // level.
    engine::LogCapture log(engine::LogLevel::Debug);
    h.Start(Mode::Local, DiagramBoard({".......", ".t.....", ".......", "...K...", ".......",
                                       ".....t.", "......."},
                                      With(false, false)));
    EXPECT_TRUE(h.Gm().AllowInteraction());
    h.Play(1, 5, 1, 6);  // attackers first
    EXPECT_EQ(h.Gm().current_team, 1);
    h.Play(3, 3, 3, 0);  // the King walks down to the edge
    EXPECT_FALSE(h.Gm().game_active);
    EXPECT_EQ(h.Gm().winning_team, 1);
    EXPECT_EQ(h.Gm().current_team, 1) << "the turn does not pass after the end";
    EXPECT_EQ(Count(log, "VICTORY! team:1"), 1);
    EXPECT_EQ(h.Gm().win_reason, WinReason::KingReachedEdge);
    // Time passes with nobody leaving, and the finished match must still be there with its
    // histories.
    h.RunFor(6);
    EXPECT_EQ(h.Gm().state, GameManager::PlayerState::Game);
    EXPECT_FALSE(h.Bm().history_t0.empty());
    UIManager::instance->ReturnToMenu();
    h.RunFor(1.1);
    EXPECT_EQ(h.Gm().state, GameManager::PlayerState::Menu);
    EXPECT_TRUE(h.Bm().history_t0.empty()) << "the menu clears the histories";
}

// The side that moves first sees its pieces marked as the match begins.
TEST(MatchFlow, TheFirstTurnMarksThePiecesOfTheSideOnTurn) {
    MatchHarness h;
    h.Start(Mode::Local, DiagramBoard({".......", ".t.....", ".......", "...K...", ".......",
                                       ".....t.", "......."},
                                      With(false, false)));
    engine::GameObject* markers = h.Driver().GetScene().Find("Markers");
    ASSERT_NE(markers, nullptr);
    std::set<std::pair<float, float>> at;
    for (engine::Transform* child : markers->GetTransform().Children()) {
        if (child->GetGameObject().Name() == "Highlight")
            at.insert({child->Position().x, child->Position().y});
    }
    // A marker sits at the centre of its field: (1, 5) gives (1.5, 5.5) and (5, 1) gives (5.5,
    // 1.5). The King at (3, 3) is not on turn, so (3.5, 3.5) must be missing.
    EXPECT_EQ(at, (std::set<std::pair<float, float>>{{1.5f, 5.5f}, {5.5f, 1.5f}}));
}

TEST(MatchFlow, LocalMatchKingEscapesIntoAnExit) {
    MatchHarness h;
    h.Start(Mode::Local, DiagramBoard({"...T...", ".......", "K......", ".......", ".......",
                                       ".....t.", "..t...."},
                                      With(false, true)));
    // The attackers have to open; this move leaves the King's way along x = 0 free.
    h.Play(2, 0, 2, 1);
    h.Play(0, 4, 0, 5);  // along the edge: no win with corner exits
    EXPECT_TRUE(h.Gm().game_active);
    h.Play(2, 1, 2, 2);
    h.Play(0, 5, 0, 6);  // into the exit the builder put on the corner
    EXPECT_EQ(h.Gm().winning_team, 1);
    EXPECT_EQ(h.Gm().win_reason, WinReason::KingEscaped);
    EXPECT_FALSE(h.Gm().game_active);
}

TEST(MatchFlow, AttackersCaptureTheKingWithAndWithoutEnclosure) {
    for (bool enclosure : {false, true}) {
        MatchHarness h;
        // Attackers already stand left of, above and below the King at (3, 3), so the move to (4,
        // 3) completes both patterns at once: all four sides for enclosure, left and right without
        // it.
        h.Start(Mode::Local, DiagramBoard({".......", ".......", "...t...", "..tK...", "...t...",
                                           ".......", "....t.."},
                                          With(enclosure, false)));
        h.Play(4, 0, 4, 3);  // closes the fourth side, and the second one in the row
        EXPECT_FALSE(h.Gm().game_active) << enclosure;
        EXPECT_EQ(h.Gm().winning_team, 0) << enclosure;
        EXPECT_EQ(h.Gm().win_reason, WinReason::KingCaptured) << enclosure;
        EXPECT_EQ(h.Bm().GetPieceAt(3, 3), nullptr);
    }
    MatchHarness h;
    // The same move closes only left and right here; the fields above and below the King stay
    // open.
    h.Start(Mode::Local, DiagramBoard({".......", ".......", ".......", "..tK...", ".......",
                                       ".......", "....t.."},
                                      With(true, false)));
    h.Play(4, 0, 4, 3);
    EXPECT_TRUE(h.Gm().game_active) << "two sides are not enough with enclosure";
}

TEST(MatchFlow, ASideWithNoMovablePieceLosesAtTheStartOfItsTurn) {
    MatchHarness h;
    engine::LogCapture log(engine::LogLevel::Debug);
    // The defender at (0, 6) sits in the corner with attackers on (1, 6) and (0, 5), so it has no
    // field to go to. The attackers' move at the opposite corner only passes the turn.
    h.Start(Mode::Local, DiagramBoard({"Tt.....", "t......", ".......", ".......", ".......",
                                       ".......", "......t"}));
    h.Play(6, 0, 6, 1);
    EXPECT_EQ(h.Gm().winning_team, 0);
    EXPECT_EQ(h.Gm().win_reason, WinReason::NoMove);
    EXPECT_EQ(Count(log, "No possible move, trapped and lost"), 1);
}

TEST(MatchFlow, TheThirdRepetitionLosesAfterAWarningAtTheSecond) {
    MatchHarness h;
    h.Start(Mode::Local, DiagramBoard({"t......", ".......", ".......", "...K...", ".......",
                                       ".......", "......T"}));
    // Each side steps out and back with one piece. Eight moves make each step happen twice; the
    // ninth is the attackers' third `a`, which raises their count from 2 to 3.
    const Move a(0, 6, 1, 6);
    const Move b(6, 0, 5, 0);
    const std::vector<Move> moves = {a, b, a.Inverse(), b.Inverse(),
                                     a, b, a.Inverse(), b.Inverse()};
    for (const Move& m : moves)
        h.Play(m.from.x, m.from.y, m.to.x, m.to.y);
    EXPECT_TRUE(h.Gm().game_active) << "count 2 only warns";
    EXPECT_EQ(h.Bm().GetRepetition(0), 2);
    h.Play(a.from.x, a.from.y, a.to.x, a.to.y);
    EXPECT_EQ(h.Bm().GetRepetition(0), 3);
    EXPECT_FALSE(h.Gm().game_active);
    EXPECT_EQ(h.Gm().winning_team, 1) << "the repeating side loses";
    EXPECT_EQ(h.Gm().win_reason, WinReason::Repetition);
}

TEST(MatchFlow, TheFirstWinOfAMatchDecidesIt) {
    MatchHarness h;
    engine::LogCapture log(engine::LogLevel::Debug);
    h.Start(Mode::Local, DiagramBoard({"t......", ".......", ".......", "...K...", ".......",
                                       ".......", "......T"}));
    // Both claims are made directly, with no move played: the second must change neither winner
    // nor reason, nor log another victory.
    h.Gm().TriggerWin(0, WinReason::KingCaptured);
    h.Gm().TriggerWin(1, WinReason::KingEscaped);
    EXPECT_EQ(h.Gm().winning_team, 0);
    EXPECT_EQ(h.Gm().win_reason, WinReason::KingCaptured);
    EXPECT_EQ(Count(log, "VICTORY!"), 1);
}

TEST(MatchFlow, UnknownGameModeIsRejectedAndChangesNothing) {
    MatchHarness h;
    // Set beforehand, so that a rejected name which still changed the mode would be noticed.
    h.Gm().mode = Mode::Local;
    EXPECT_THROW(h.Gm().ToSettings("Versus"), std::invalid_argument);
    // Case matters: `ai` is refused, while `AI` is accepted below.
    EXPECT_THROW(h.Gm().ToSettings("ai"), std::invalid_argument);
    EXPECT_EQ(h.Gm().mode, Mode::Local);
    h.Gm().ToSettings("AI");
    EXPECT_EQ(h.Gm().mode, Mode::AI);
}

TEST(MatchComputer, AnswersAfterItsVisibleDelayWhileFramesGoOn) {
    MatchHarness h;
    h.Start(
        Mode::AI,
        DiagramBoard({"...t...", ".......", ".......", "t.TKT.t", ".......", ".......", "...t..."}),
        0);
    // The last argument of Start is the player's team, so the computer gets the other one.
    EXPECT_EQ(h.Gm().ai_team, 1);
    // The King's column is open only from (3, 1) to (3, 5), with attackers at both ends, and his
    // own defenders block his row, so he cannot reach an edge in one move.
    h.Play(0, 3, 0, 5);  // keeps the King walled in: his answer cannot end the match
    ASSERT_EQ(h.Bm().history_t0.size(), 1u);
    EXPECT_FALSE(h.Gm().AllowInteraction()) << "the computer's turn";
    // Let the worker finish, then count game time from the frame that delivers its move.
    h.Driver().GetEngine().Tasks().WaitIdle();
    h.Driver().Step();
    const double delivered = h.Now();
    // Stays -1 until a piece is first seen selected, so only the first pick-up is timed.
    double picked_up = -1;
    // The limit of 5 makes a missing answer fail the assertion below instead of looping on.
    while (h.Bm().history_t1.empty() && h.Now() - delivered < 5) {
        h.Driver().Step();
        if (picked_up < 0 && InteractionManager::instance->selected_piece)
            picked_up = h.Now();
    }
    ASSERT_EQ(h.Bm().history_t1.size(), 1u);
    // The piece is picked up 1.0 of game time after delivery and the move is made 0.8 to 1.2
    // later. The small margins are there because times are read only once per frame.
    EXPECT_NEAR(picked_up - delivered, 1.0, 0.05);
    EXPECT_GE(h.Now() - picked_up, 0.8 - 0.02);
    EXPECT_LE(h.Now() - picked_up, 1.2 + 0.05);
    EXPECT_TRUE(h.Gm().AllowInteraction()) << "the player's turn again";
}

TEST(MatchComputer, ResignDuringTheComputersTurnDropsItsMove) {
    MatchHarness h;
    engine::LogCapture log(engine::LogLevel::Debug);
    // The player takes the defenders: the computer opens, its search starts inside ToGame, and
    // the player resigns before any frame could deliver its move.
    h.Gm().mode = Mode::AI;
    h.Gm().ToGame(
        DiagramBoard({"...t...", ".......", ".......", "t.TKT.t", ".......", ".......", "...t..."}),
        1.0f, 1);
    EXPECT_EQ(h.Gm().current_team, 0);
    h.Gm().Resign();
    EXPECT_EQ(h.Gm().winning_team, 1) << "the team not on turn: the player's";
    EXPECT_EQ(h.Gm().win_reason, WinReason::Resignation);
    // The search has to be over before the frames run, so that its result is really there to be
    // dropped.
    h.Driver().GetEngine().Tasks().WaitIdle();
    // Longer than the computer's longest delay, 1.0 + 1.2 = 2.2, so a move that was not dropped
    // would show in the history.
    h.RunFor(3);
    EXPECT_TRUE(h.Bm().history_t0.empty()) << "no piece of the ended match moved";
    EXPECT_EQ(Count(log, "Dropped the computer's move"), 1);
}

TEST(MatchComputer, AFailedSearchPlaysTheFirstLegalMove) {
    MatchHarness h;
    engine::LogCapture log;
    h.Start(
        Mode::AI,
        DiagramBoard({"...t...", ".......", ".......", "t.TKT.t", ".......", ".......", "...t..."}),
        1);
    h.Driver().GetEngine().Tasks().WaitIdle();
    // The real result is still queued for the next frame; answer first as a failed search would.
    h.Gm().OnSearchDone(h.Gm().MatchSerial(), false, Move(), "out of memory");
    h.RunFor(3);
    ASSERT_GE(h.Bm().history_t0.size(), 1u);
    EXPECT_EQ(h.Bm().history_t0[0], Move(3, 0, 2, 0)) << "the first generated move";
    EXPECT_EQ(Count(log, "The computer's search failed: out of memory"), 1);
}

TEST(MatchComputer, ItsSearchAndTheMatchFlowLogOnlyDebugLines) {
    // Each fragment is due once per match here: the first three from the single search, the last
    // from the decision.
    const std::vector<std::string> chatter = {"Running AI",
                                              "Moves evaluated: ", "time: ", "VICTORY! team:"};
    for (const engine::LogLevel level : {engine::LogLevel::Normal, engine::LogLevel::Debug}) {
        const bool debug = level == engine::LogLevel::Debug;
        MatchHarness h;
        engine::LogCapture log(level);
        h.Start(Mode::AI,
                DiagramBoard(
                    {"...t...", ".......", ".......", "t.TKT.t", ".......", ".......", "...t..."}),
                0);
        h.Play(0, 3, 0, 5);
        h.Driver().GetEngine().Tasks().WaitIdle();
        h.RunFor(3);
        ASSERT_EQ(h.Bm().history_t1.size(), 1u) << "the computer answered";
        // Decides the match so that the victory line is due; without this its absence at Normal
        // level would prove nothing.
        h.Gm().Resign();
        for (const std::string& line : chatter)
            EXPECT_EQ(Count(log, line), debug ? 1 : 0) << line << (debug ? " (debug)" : "");
    }
}

// The screens and the board's visuals may go before the match controller: what it reports
// afterwards reaches nobody, and the match still ends.
TEST(MatchFlow, AMatchEndsAfterItsScreensAndVisualsAreGone) {
    MatchHarness h;
    h.Start(Mode::Local, DiagramBoard({".......", ".t.....", ".......", "...K...", ".......",
                                       ".....t.", "......."},
                                      With(false, false)));
    engine::Scene& scene = h.Driver().GetScene();
    for (const char* name : {"UI", "VisualsManager", "Creator"}) {
        engine::GameObject* object = scene.Find(name);
        ASSERT_NE(object, nullptr) << name;
        scene.DestroyImmediate(*object);
    }
    // The attackers are on turn, so the win goes to team 1.
    h.Gm().Resign();
    // Called on the controller itself, since the screens that lead back to the menu in the other
    // tests are destroyed.
    h.Gm().ToMenu();
    h.RunFor(1);
    EXPECT_EQ(h.Gm().winning_team, 1);
    EXPECT_EQ(h.Gm().state, GameManager::PlayerState::Menu);
}

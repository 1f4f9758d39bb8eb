// The Hint button by presses: the strong engine's suggestion for the side on turn marked on the
// board until the player moves; the King's one-move escape found; a hint still being thought
// of, or shown, dropped by an undo and by leaving the match. TAFL_AI_MOVETIME_MS keeps the
// engine's think short, or long where a hint must still be under way when the player acts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "boards/components/maps.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "match/game_manager.h"
#include "rules/components/board_manager.h"
#include "rules/move_generation.h"
#include "rules/move_legality.h"
#include "tests/support/diagram_board.h"
#include "tests/ui/ui_test_scene.h"
#include "ui/turn_status.h"

namespace {

class HintJourney : public testing::Test {
  protected:
    TempDir dir;
    UiTestScene scene{dir.Path(), true, {1080, 1920}, true};

    HintJourney() { setenv("TAFL_AI_MOVETIME_MS", "40", 1); }
    ~HintJourney() override { unsetenv("TAFL_AI_MOVETIME_MS"); }

    GameManager& Gm() { return scene.Gm(); }
    BoardManager& Bm() { return *BoardManager::instance; }

    void Begin(const char* mode, const std::string& map) {
        scene.Tap(std::string("Menu/Content/Column/") + mode);
        scene.ChooseMap(map);
        if (std::string(mode) == "Play AI")
            scene.Tap("Set-up/Map Page/Side/Attackers");
        scene.Tap("Set-up/Begin");
        ASSERT_EQ(Gm().state, GameManager::PlayerState::Game);
        scene.SettleCamera();
    }
    void Tap(const Tafl::Move& m) {
        scene.TapSquare(m.from.x, m.from.y);
        scene.TapSquare(m.to.x, m.to.y);
    }
    void PlayFirstLegalMove() {
        std::vector<Tafl::Move> moves;
        GenerateMoves(Bm(), Bm().GetTiles(), Gm().current_team, moves);
        ASSERT_FALSE(moves.empty());
        const size_t before = Gm().Journal().moves.size();
        Tap(moves.front());
        ASSERT_EQ(Gm().Journal().moves.size(), before + 1);
    }
    void AwaitTheAnswer() {
        const size_t before = Gm().Journal().moves.size();
        for (int i = 0; i < 600 && Gm().Journal().moves.size() == before; ++i) {
            scene.Driver().GetEngine().Tasks().WaitIdle();
            scene.Driver().Step();
        }
        ASSERT_EQ(Gm().Journal().moves.size(), before + 1) << "the computer answered";
        scene.SettleCamera();
    }
    // Frames until the hint's search came back.
    void AwaitTheHint() {
        for (int i = 0; i < 100 && Gm().HintThinking(); ++i) {
            scene.Driver().GetEngine().Tasks().WaitIdle();
            scene.Driver().Step();
        }
        ASSERT_FALSE(Gm().HintThinking());
    }
    // The move the marks on the board show, if any are shown.
    std::optional<Tafl::Move> Marked() {
        engine::GameObject* marks = scene.Driver().GetScene().Find("Hint Squares");
        if (marks == nullptr || !marks->ActiveInHierarchy())
            return std::nullopt;
        engine::Transform* from = marks->GetTransform().Find("Hint From");
        engine::Transform* to = marks->GetTransform().Find("Hint To");
        if (from == nullptr || to == nullptr)
            return std::nullopt;
        return Tafl::Move(int(from->Position().x), int(from->Position().y), int(to->Position().x),
                          int(to->Position().y));
    }
    bool Pressable(const std::string& path) {
        return scene.Shown(path) && scene.Get<engine::Button>(path).interactable;
    }
};

TEST_F(HintJourney, AgainstTheComputerTheHintMarksALegalMoveOfThePlayerUntilTheyMove) {
    Begin("Play AI", "Tablut");
    ASSERT_TRUE(Pressable("Game/Hint"));
    scene.Tap("Game/Hint");
    if (Gm().HintThinking()) {
        EXPECT_EQ(TurnStatusText(Gm()), "Thinking of a hint...");
        EXPECT_FALSE(Pressable("Game/Hint")) << "one hint at a time";
    }
    AwaitTheHint();
    const std::optional<Tafl::Move> hint = Marked();
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(CheckLegalMove(Bm(), *hint, Gm().player_team), "") << hint->ToString();
    EXPECT_EQ(TurnStatusText(Gm()), "Your turn - Attacker");

    Tap(*hint);
    EXPECT_EQ(Gm().Journal().moves.back(), *hint);
    EXPECT_FALSE(Marked()) << "the hint goes with the move";
    AwaitTheAnswer();
    EXPECT_FALSE(Marked());

    // H asks as the button does.
    scene.Driver().Key('h');
    AwaitTheHint();
    const std::optional<Tafl::Move> second = Marked();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(CheckLegalMove(Bm(), *second, Gm().player_team), "") << second->ToString();
}

TEST_F(HintJourney, BetweenTwoPlayersTheHintIsTheKingsOneMoveEscape) {
    Begin("Play Local", "Brandubh");
    Gm().ToMenu();
    Tafl::Rules rules;
    rules.corner_exit = true;
    // The King's only way out is up to the corner; down, an attacker is in the way.
    Gm().mode = GameManager::GameMode::Local;
    Gm().ToGame(
        DiagramBoard({"x.....x", "K......", ".......", "t......", ".......", ".t.....", "x.....x"},
                     rules),
        0, -1);
    scene.SettleCamera();
    Tap(Tafl::Move(1, 1, 2, 1));
    ASSERT_EQ(Gm().current_team, Tafl::kDefenders);
    scene.Tap("Game/Hint");
    AwaitTheHint();
    ASSERT_EQ(Marked(), Tafl::Move(0, 5, 0, 6));
    Tap(*Marked());
    EXPECT_TRUE(Gm().MatchDecided());
    EXPECT_FALSE(Marked());
    scene.Driver().Step();
    EXPECT_FALSE(scene.Shown("Game/Hint")) << "no hint once decided";
}

TEST_F(HintJourney, AHintShownOrStillThoughtOfIsDroppedByAnUndoAndByLeaving) {
    Begin("Play AI", "Tablut");
    PlayFirstLegalMove();
    AwaitTheAnswer();
    scene.Tap("Game/Hint");
    AwaitTheHint();
    ASSERT_TRUE(Marked());
    scene.Tap("Game/Undo");
    EXPECT_FALSE(Marked()) << "a shown hint goes with the undo";

    // Long enough that the hint is still being thought of when the player acts.
    setenv("TAFL_AI_MOVETIME_MS", "20000", 1);
    scene.Tap("Game/Hint");
    ASSERT_TRUE(Gm().HintThinking());
    EXPECT_EQ(TurnStatusText(Gm()), "Thinking of a hint...");
    PlayFirstLegalMove();
    EXPECT_FALSE(Gm().HintThinking()) << "a move drops the hint under way";
    AwaitTheAnswer();
    EXPECT_FALSE(Marked());

    scene.Tap("Game/Hint");
    ASSERT_TRUE(Gm().HintThinking());
    scene.Tap("Game/Undo");
    EXPECT_FALSE(Gm().HintThinking());
    ASSERT_TRUE(Pressable("Game/Hint"));

    // Undone and asked again in one frame: the stopped search's answer comes while the new one
    // thinks.
    PlayFirstLegalMove();
    AwaitTheAnswer();
    scene.Tap("Game/Hint");
    ASSERT_TRUE(Gm().HintThinking());
    Gm().Undo();
    Gm().AskHint();
    ASSERT_TRUE(Gm().HintThinking());
    // One worker, in order: once only the new search is left, the old answer was delivered.
    engine::TaskQueue& tasks = scene.Driver().GetEngine().Tasks();
    for (int i = 0; i < 5000 && tasks.Outstanding() > 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        scene.Driver().Step();
    }
    ASSERT_EQ(tasks.Outstanding(), 1u);
    EXPECT_TRUE(Gm().HintThinking());
    EXPECT_FALSE(Marked()) << "the answer for the position before the undo is dropped";

    scene.Tap("Game/Resign");
    scene.Tap("Resign Panel/Card/Yes");
    EXPECT_FALSE(Gm().HintThinking());
    EXPECT_FALSE(scene.Shown("Game/Hint"));
    scene.Tap("Game/Result/Card/Menu");
    scene.Driver().GetEngine().Tasks().WaitIdle();
    scene.Driver().RunFor(1.1);
    EXPECT_EQ(Gm().state, GameManager::PlayerState::Menu);
    EXPECT_FALSE(Marked());
}

}  // namespace

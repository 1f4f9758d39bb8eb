// A match against the strong engine by presses: "Master" chosen on the set-up screen and
// remembered, the computer thinking (and saying so) on the worker, a resignation that stops a
// long search at once. The thinking time comes from TAFL_AI_MOVETIME_MS, so the test is quick.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "boards/components/maps.h"
#include "engine/core/engine.h"
#include "engine/core/settings.h"
#include "engine/ui/label.h"
#include "match/game_manager.h"
#include "rules/components/board_manager.h"
#include "rules/move_generation.h"
#include "tests/ui/ui_test_scene.h"
#include "ui/game_settings.h"
#include "ui/turn_status.h"

namespace {

class StrongJourney : public testing::Test {
  protected:
    TempDir dir;
    UiTestScene scene{dir.Path(), true, {1080, 1920}, true};

    ~StrongJourney() override { unsetenv("TAFL_AI_MOVETIME_MS"); }

    BoardManager& Bm() { return *BoardManager::instance; }

    void BeginAgainstMaster(const std::string& map, const char* movetime_ms) {
        setenv("TAFL_AI_MOVETIME_MS", movetime_ms, 1);
        scene.Tap("Menu/Content/Column/Play AI");
        scene.ChooseMap(map);
        scene.Tap("Set-up/Map Page/Opponent/Master");
        scene.Tap("Set-up/Map Page/Side/Attackers");
        scene.Tap("Set-up/Begin");
        ASSERT_EQ(scene.Gm().state, GameManager::PlayerState::Game);
        ASSERT_EQ(scene.Gm().ai_level, 2);
    }
    // The player's first legal move, by two taps.
    void PlayAMove() {
        std::vector<Tafl::Move> moves;
        GenerateMoves(Bm(), Bm().GetTiles(), 0, moves);
        ASSERT_FALSE(moves.empty());
        const size_t before = Bm().history_t0.size();
        scene.SettleCamera();
        scene.TapSquare(moves[0].from.x, moves[0].from.y);
        scene.TapSquare(moves[0].to.x, moves[0].to.y);
        ASSERT_EQ(Bm().history_t0.size(), before + 1);
    }
    // Frames until the computer has answered; whether the turn line said it was thinking.
    bool AwaitTheAnswer(size_t answers) {
        bool said_thinking = false;
        // The search runs on the worker against the wall clock: wait on that clock too.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Bm().history_t1.size() < answers && scene.Gm().game_active &&
               std::chrono::steady_clock::now() < give_up) {
            scene.Driver().Step();
            if (scene.Gm().StrongSearching())
                said_thinking = said_thinking ||
                                TurnStatusText(scene.Gm()).find("thinking") != std::string::npos;
        }
        return said_thinking;
    }
    void ResignAndReturnToTheMenu() {
        scene.Tap("Game/Resign");
        scene.Tap("Resign Panel/Card/Yes");
        EXPECT_FALSE(scene.Gm().game_active);
        scene.Tap("Game/Result/Card/Menu");
        scene.Driver().RunFor(1.1);
        EXPECT_EQ(scene.Gm().state, GameManager::PlayerState::Menu);
    }
};

}  // namespace

TEST_F(StrongJourney, MasterAnswersEachMoveAndIsRemembered) {
    // Long enough a think that a loaded machine still shows a frame of it; a forced answer
    // may come within a frame all the same.
    BeginAgainstMaster("Brandubh", "250");
    bool said_thinking = false;
    for (size_t move = 1; move <= 3 && scene.Gm().game_active; ++move) {
        PlayAMove();
        said_thinking = AwaitTheAnswer(move) || said_thinking;
        if (Bm().history_t1.size() < move)
            break;  // the match ended before the computer's turn
        if (scene.Gm().game_active) {
            ASSERT_EQ(Bm().history_t1.size(), move);
        }
    }
    EXPECT_GE(Bm().history_t1.size(), 2u) << "Master answered";
    EXPECT_TRUE(said_thinking);
    if (scene.Gm().game_active) {
        ResignAndReturnToTheMenu();
    } else {
        scene.Tap("Game/Result/Card/Menu");
        scene.Driver().RunFor(1.1);
    }

    engine::Settings* store = scene.Driver().GetEngine().GetSettings();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetString("setup_opponent"), "master");
    scene.Tap("Menu/Content/Column/Play AI");
    EXPECT_EQ(scene.Settings().ai_level, 2);
    EXPECT_EQ(scene.Get<engine::Label>("Set-up/Map Page/Difficulty/Level").text, "Master");
}

// Were the search not stopped, the worker would think for ten minutes and the suite's time-out
// would show it.
TEST_F(StrongJourney, ResigningWhileItThinksStopsTheSearch) {
    BeginAgainstMaster("Tablut", "600000");
    PlayAMove();
    for (int i = 0; i < 60 * 5 && !scene.Gm().StrongSearching(); ++i)
        scene.Driver().Step();
    ASSERT_TRUE(scene.Gm().StrongSearching());
    ResignAndReturnToTheMenu();
    scene.Driver().GetEngine().Tasks().WaitIdle();
    scene.Driver().RunFor(1);
    EXPECT_TRUE(Bm().history_t1.empty()) << "no move of the resigned match was played";
}

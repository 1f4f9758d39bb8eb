// A player's whole way through the game, by presses only: the menu, the set-up screen, a match
// against the computer or a friend, the result, and the way back to the menu.
#include <gtest/gtest.h>

#include "boards/components/maps.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "match/game_manager.h"
#include "presentation/camera_controller.h"
#include "presentation/interaction_manager.h"
#include "presentation/visuals_manager.h"
#include "rules/components/board_manager.h"
#include "tests/ui/ui_test_scene.h"

namespace {

class PlayerJourney : public testing::Test {
  protected:
    TempDir dir;
    UiTestScene scene{dir.Path(), true, {1080, 1920}, true};

    BoardManager& Bm() { return *BoardManager::instance; }

    void Settle() { scene.SettleCamera(); }
    void TapSquare(int x, int y) { scene.TapSquare(x, y); }
    int ShownMarkers() {
        int n = 0;
        for (const auto& marker : VisualsManager::instance->step_pool)
            n += marker && marker->ActiveSelf();
        return n;
    }
    void ResignAndReturnToTheMenu() {
        scene.Tap("Game/Resign");
        scene.Tap("Resign Panel/Card/Yes");
        EXPECT_FALSE(scene.Gm().game_active);
        EXPECT_TRUE(scene.Shown("Game/Result"));
        scene.Tap("Game/Result/Card/Menu");
        scene.Driver().RunFor(1.1);
        EXPECT_EQ(scene.Gm().state, GameManager::PlayerState::Menu);
        EXPECT_TRUE(scene.Shown("Menu"));
        EXPECT_EQ(Bm().history_t0.size() + Bm().history_t1.size(), 0u);
    }
};

}  // namespace

TEST_F(PlayerJourney, AgainstTheComputerOnTablut) {
    scene.Tap("Menu/Content/Column/Play AI");
    scene.ChooseMap("Tablut");
    scene.Tap("Set-up/Map Page/Side/Attackers");
    scene.Tap("Set-up/Begin");
    ASSERT_EQ(scene.Gm().state, GameManager::PlayerState::Game);
    EXPECT_FALSE(scene.Shown("Set-up"));
    EXPECT_EQ(scene.Gm().player_team, 0);
    EXPECT_EQ(Bm().Width(), 9);

    // The attacker on (4, 7) below the top row steps left: it is picked up, its paths marked.
    TapSquare(4, 7);
    ASSERT_TRUE(InteractionManager::instance->selected_piece);
    EXPECT_GT(ShownMarkers(), 0);
    TapSquare(1, 7);
    ASSERT_EQ(Bm().history_t0.size(), 1u);
    EXPECT_NE(Bm().GetPieceAt(1, 7), nullptr);
    EXPECT_FALSE(InteractionManager::instance->selected_piece) << "set down after the move";

    // The computer answers after its visible delay; the board, which fits the screen, stays
    // framed where it was.
    const engine::Vec3 framed = engine::Camera::Main()->GetTransform().Position();
    scene.Driver().GetEngine().Tasks().WaitIdle();
    for (int i = 0; i < 60 * 5 && Bm().history_t1.empty(); ++i)
        scene.Driver().Step();
    ASSERT_EQ(Bm().history_t1.size(), 1u);
    Settle();
    EXPECT_EQ(engine::Camera::Main()->GetTransform().Position(), framed);
    EXPECT_TRUE(scene.Gm().AllowInteraction());

    ResignAndReturnToTheMenu();
    EXPECT_EQ(scene.Gm().winning_team, 1);
}

TEST_F(PlayerJourney, TwoPlayersOnOneDeviceWithCustomRules) {
    scene.Tap("Menu/Content/Column/Play Local");
    scene.ChooseMap("Brandubh");
    scene.Tap("Set-up/Rules Tab");
    scene.Tap("Set-up/Rules Page/Custom row/Custom");
    scene.Tap("Set-up/Rules Page/Corner Exit row/Corner Exit");  // off: any edge square wins
    scene.Tap("Set-up/Begin");
    ASSERT_EQ(scene.Gm().mode, GameManager::GameMode::Local);
    ASSERT_FALSE(Bm().board->rules.corner_exit);
    EXPECT_EQ(Bm().GetObjectAt(0, 0), nullptr) << "no exit built on the corner";

    // Brandubh: the attacker on (3, 6) steps aside, the defender on (3, 4) too, then the King
    // leaves the throne and walks to the top edge.
    TapSquare(3, 6);
    TapSquare(5, 6);
    TapSquare(3, 4);
    TapSquare(1, 4);
    TapSquare(3, 5);
    TapSquare(1, 5);
    TapSquare(3, 3);
    TapSquare(3, 6);
    EXPECT_FALSE(scene.Gm().game_active);
    EXPECT_EQ(scene.Gm().winning_team, 1);
    EXPECT_TRUE(scene.Shown("Game/Result"));
    scene.Tap("Game/Result/Card/Menu");
    EXPECT_TRUE(scene.Shown("Menu"));
}

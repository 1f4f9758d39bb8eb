// Every way a match ends, played by taps: the result names the winner and why, and the final
// board stays under it until the player presses Menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/ui/label.h"
#include "match/game_manager.h"
#include "presentation/camera_controller.h"
#include "presentation/visuals_manager.h"
#include "rules/components/board_manager.h"
#include "rules/move.h"
#include "tests/support/diagram_board.h"
#include "tests/ui/ui_test_scene.h"
#include "ui/ui_manager.h"

namespace {

using Tafl::Move;

// Starts from the default rules and sets just these two switches, so a case depends on the
// defaults for the rest.
Tafl::Rules Rules(bool corner_exit, bool defenders_fort = false) {
    Tafl::Rules rules;
    rules.corner_exit = corner_exit;
    rules.defenders_fort = defenders_fort;
    return rules;
}

// The repetition: both sides step to and fro until the attackers play their move a third time.
std::vector<Move> ToAndFro() {
    // On the repetition board these are the attacker at (0, 6) and the defender at (6, 0); neither
    // step touches the King or takes a piece.
    const Move a(0, 6, 1, 6);
    const Move b(6, 0, 5, 0);
    std::vector<Move> moves;
    // Each round is four moves and brings both pieces home. Two rounds and the final `a` make nine
    // moves, with `a` as the first, fifth and ninth.
    for (int i = 0; i < 2; ++i) {
        moves.insert(moves.end(), {a, b, a.Inverse(), b.Inverse()});
    }
    moves.push_back(a);
    return moves;
}

struct EndCase {
    const char* name;
    // Rows run from the top down: on these 7x7 boards the first string is y = 6 and the last y =
    // 0, so the t in a first row "t......" stands at (0, 6). t is an attacker, T a defender, K the
    // King.
    std::vector<std::string> diagram;
    Tafl::Rules rules;
    // The sides take turns and the attackers begin, so the even indices are theirs.
    std::vector<Move> moves;
    // Resigns after the moves, on behalf of the side then on turn: one attacker move and a
    // resignation make the defenders the losers.
    bool resign;
    const char* winner;
    const char* reason;
};

// GoogleTest finds this by its name and prints it for the parameter in messages, instead of the
// raw bytes of the struct.
void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class MatchEnd : public testing::TestWithParam<EndCase> {
  protected:
    // Has to stay above `scene`, which is built from its path and must be destroyed before the
    // directory object.
    TempDir dir;
    UiTestScene scene{dir.Path(), true, {1080, 1920}, true};

    void Settle() { scene.SettleCamera(); }
    void TapSquare(int x, int y) { scene.TapSquare(x, y); }
    void Start(const EndCase& c) {
        scene.Gm().mode = GameManager::GameMode::Local;
        // Enters the match directly with the case's board instead of going through the menu and
        // the map choice.
        scene.Gm().ToGame(DiagramBoard(c.diagram, c.rules), 1.0f, 0);
        scene.Driver().Step();
        ASSERT_TRUE(scene.Gm().game_active);
    }
    void PlayToTheEnd(const EndCase& c) {
        for (const Move& m : c.moves) {
            // Asked before each move, so a match that ends too early fails at the first move left
            // over. The check after the loop covers the opposite, a match that has not ended.
            ASSERT_TRUE(scene.Gm().game_active) << "ended before " << m.ToString();
            TapSquare(m.from.x, m.from.y);
            TapSquare(m.to.x, m.to.y);
        }
        if (c.resign) {
            scene.Tap("Game/Resign");
            scene.Tap("Resign Panel/Card/Yes");
        }
        ASSERT_FALSE(scene.Gm().game_active);
    }
    // Squares whose piece is on screen, and squares that hold one in the board model.
    int PiecesShown() {
        // Asks the visuals square by square, while PiecesLeft asks the board model. Comparing the
        // two shows whether pieces vanished from the screen although the model still holds them.
        int n = 0;
        for (int y = 0; y < BoardManager::instance->Height(); ++y) {
            for (int x = 0; x < BoardManager::instance->Width(); ++x)
                n += VisualsManager::instance->GetPiece(x, y) != nullptr;
        }
        return n;
    }
    int PiecesLeft() {
        int n = 0;
        for (const Tafl::TilePtr& tile : BoardManager::instance->GetTiles())
            n += tile->piece != nullptr;
        return n;
    }
};

TEST_P(MatchEnd, TheResultSaysWhyAndStaysOnTheFinalBoardUntilMenu) {
    const EndCase& c = GetParam();
    Start(c);
    PlayToTheEnd(c);
    EXPECT_TRUE(scene.Shown("Game/Result/Card"));
    EXPECT_EQ(scene.Get<engine::Label>("Game/Result/Card/Text").text, c.winner);
    EXPECT_EQ(scene.Get<engine::Label>("Game/Result/Card/Reason").text, c.reason);

    // Long past the old automatic return (coarse frames: only the clock matters here).
    const int pieces = PiecesLeft();
    // Without this an empty model and an empty screen would agree, and the later comparison would
    // prove nothing.
    ASSERT_GT(pieces, 0);
    // At 0.25 s a frame, 8 s take 32 frames instead of the 480 at 60 a second.
    scene.Driver().SetFrameTime(0.25);
    scene.Driver().RunFor(8);
    scene.Driver().SetFrameTime(1.0 / 60.0);
    EXPECT_EQ(scene.Gm().state, GameManager::PlayerState::Game);
    EXPECT_TRUE(scene.Shown("Game/Result/Card"));
    EXPECT_FALSE(scene.Shown("Menu"));
    EXPECT_EQ(PiecesShown(), pieces);

    scene.Tap("Game/Result/Card/Menu");
    EXPECT_TRUE(scene.Shown("Menu"));
    EXPECT_FALSE(scene.Shown("Game"));
    // The menu is on screen right after the press, but the state and the cleared history are
    // checked only after this wait.
    scene.Driver().RunFor(1.1);
    EXPECT_EQ(scene.Gm().state, GameManager::PlayerState::Menu);
    EXPECT_EQ(BoardManager::instance->history_t0.size(), 0u);
}

// Each case is set up one step from its end. King captured: attackers hold (2, 3), (3, 4) and (3,
// 2) around (3, 3), and the move to (4, 3) closes the last side. Last attacker: it steps to (3, 3)
// beside the defender on (2, 3), and another arrives on (4, 3). No move: the defender in the
// corner (0, 6) is shut in by (1, 6) and (0, 5), so a far attacker's step passes it a turn it
// cannot play. Corner exit: the King stops at (0, 5) on the edge without winning, then reaches (0,
// 6).
INSTANTIATE_TEST_SUITE_P(
    EveryWay, MatchEnd,
    testing::Values(
        EndCase{"KingReachesTheEdge",
                {".......", ".t.....", ".......", "...K...", ".......", ".....t.", "......."},
                Rules(false),
                {Move(1, 5, 1, 6), Move(3, 3, 3, 0)},
                false,
                "Defender won!",
                "The King reached the edge"},
        EndCase{"KingEscapesIntoACornerExit",
                {"...T...", ".......", "K......", ".......", ".......", ".....t.", "..t...."},
                Rules(true),
                {Move(2, 0, 2, 1), Move(0, 4, 0, 5), Move(2, 1, 2, 2), Move(0, 5, 0, 6)},
                false,
                "Defender won!",
                "The King escaped"},
        EndCase{"KingStepsIntoAFort",
                {"..T.T..", "..TKT..", "...T...", ".......", "......t", ".......", "......."},
                Rules(true, true),
                {Move(6, 2, 5, 2), Move(3, 5, 3, 6)},
                false,
                "Defender won!",
                "The King is safe in a fort"},
        EndCase{"KingCaptured",
                {".......", ".......", "...t...", "..tK...", "...t...", ".......", "....t.."},
                Rules(false),
                {Move(4, 0, 4, 3)},
                false,
                "Attacker won!",
                "The King was captured"},
        EndCase{"LastAttackerCaptured",
                {"....T..", ".....K.", ".......", "..T....", ".......", ".......", "...t..."},
                Rules(false),
                {Move(3, 0, 3, 3), Move(4, 6, 4, 3)},
                false,
                "Defender won!",
                "No Attacker pieces left"},
        EndCase{"NoMoveForTheSideOnTurn",
                {"Tt.....", "t......", ".......", ".......", ".......", ".......", "......t"},
                Rules(false),
                {Move(6, 0, 6, 1)},
                false,
                "Attacker won!",
                "Defender could not move"},
        EndCase{"ThirdRepetition",
                {"t......", ".......", ".......", "...K...", ".......", ".......", "......T"},
                Rules(false),
                ToAndFro(),
                false,
                "Defender won!",
                "Attacker repeated a move three times"},
        EndCase{"Resignation",
                {"t......", ".......", ".......", "...K...", ".......", ".......", "......T"},
                Rules(false),
                {Move(0, 6, 1, 6)},
                true,
                "Attacker won!",
                "Defender resigned"}),
    [](const testing::TestParamInfo<EndCase>& param_info) {
        // Becomes the end of the test's name, so each case name has to be unique and made of
        // letters, digits or underscores only.
        return std::string(param_info.param.name);
    });

// Goes through the menu with a fresh match and resigns on the first turn. The attackers are on
// turn then, hence the defenders' win on the strip. The card is folded, opened, folded again and
// left from the strip, and a second match follows.
TEST(MatchEndFold, TheResultFoldsAwaySoTheBoardCanBeSeenAndTouched) {
    TempDir dir;
    UiTestScene scene(dir.Path(), true, {1080, 1920}, true);
    scene.Tap("Menu/Content/Column/Play Local");
    scene.Tap("Set-up/Begin");
    scene.Tap("Game/Resign");
    scene.Tap("Resign Panel/Card/Yes");
    ASSERT_TRUE(scene.Shown("Game/Result/Card"));

    // Unfolded, the card takes the presses on it (it stands above the board).
    int before = scene.World().world_downs;
    // world_downs counts the presses that reach the board; this one lands on the card, so the
    // count must stay put.
    scene.TapAt({540, 200});
    EXPECT_EQ(scene.World().world_downs, before);

    scene.Tap("Game/Result/Card/Board");
    EXPECT_FALSE(scene.Shown("Game/Result/Card"));
    EXPECT_TRUE(scene.Shown("Game/Result/Strip"));
    EXPECT_EQ(scene.Get<engine::Label>("Game/Result/Strip/Text").text, "Defender won!");
    // Read again, because the taps in between may have changed the count.
    before = scene.World().world_downs;
    scene.TapAt({540, 960});
    EXPECT_EQ(scene.World().world_downs, before + 1) << "the board takes the press";
    EXPECT_EQ(scene.Gm().state, GameManager::PlayerState::Game);
    EXPECT_FALSE(scene.Shown("Game/Resign")) << "nothing left to resign";
    // Bypasses the hidden button: even a direct request must not open the panel once the match is
    // decided.
    scene.Ui().ToggleResign(true);
    EXPECT_FALSE(scene.Shown("Resign Panel"));

    scene.Tap("Game/Result/Strip/Result");
    EXPECT_TRUE(scene.Shown("Game/Result/Card"));
    EXPECT_FALSE(scene.Shown("Game/Result/Strip"));
    scene.Tap("Game/Result/Card/Board");
    // The strip has its own way to the menu, so the card need not be opened first. This also
    // leaves the result folded for the check at the end.
    scene.Tap("Game/Result/Strip/Menu");
    EXPECT_TRUE(scene.Shown("Menu"));
    // Lets the return to the menu finish before the next match is begun.
    scene.Driver().RunFor(1.1);
    EXPECT_EQ(scene.Gm().state, GameManager::PlayerState::Menu);

    // The next result opens unfolded.
    scene.Tap("Menu/Content/Column/Play Local");
    scene.Tap("Set-up/Begin");
    scene.Tap("Game/Resign");
    scene.Tap("Resign Panel/Card/Yes");
    // The last result was left folded, so an open card here shows that the fold does not carry
    // over.
    EXPECT_TRUE(scene.Shown("Game/Result/Card"));
    EXPECT_FALSE(scene.Shown("Game/Result/Strip"));
}

}  // namespace

// What the player sees of the board during a match against the computer: the board stays whole
// in the part of the screen the game screen's controls leave clear, through the computer's
// replies, a resize and the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "boards/components/maps.h"
#include "engine/core/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "presentation/auto_player.h"
#include "tests/match/match_harness.h"
#include "ui/turn_status.h"
#include "ui/ui_manager.h"

namespace {

using engine::Rect;
using engine::Vec2i;
using Mode = GameManager::GameMode;

std::string Describe(const Rect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ") " +
           std::to_string(int(r.w)) + " x " + std::to_string(int(r.h));
}

bool Inside(const Rect& inner, const Rect& outer) {
    constexpr float kPixel = 0.5f;
    return inner.x >= outer.x - kPixel && inner.y >= outer.y - kPixel &&
           inner.x + inner.w <= outer.x + outer.w + kPixel &&
           inner.y + inner.h <= outer.y + outer.h + kPixel;
}

bool Overlap(const Rect& a, const Rect& b) {
    constexpr float kPixel = 0.5f;
    return a.x + kPixel < b.x + b.w && b.x + kPixel < a.x + a.w && a.y + kPixel < b.y + b.h &&
           b.y + kPixel < a.y + a.h;
}

class MatchView {
  public:
    explicit MatchView(Vec2i screen) : h_({}, true, screen) {}

    MatchHarness& H() { return h_; }
    Vec2i Screen() { return h_.Driver().GetEngine().ScreenSize(); }

    // The computer defends; the attackers are played by a second computer through taps'
    // path. Both search shallowly: the test is about the view, not the play.
    void StartAgainstTheComputer(const std::string& map) {
        Tafl::BoardPtr board = Maps::instance->GetMap(map);
        ASSERT_NE(board, nullptr) << map;
        auto& player = h_.Driver().GetScene().CreateObject("Player").AddComponent<AutoPlayer>();
        player.difficulty = 0.15f;
        player_ = &player;
        h_.Start(Mode::AI, board, 0, 0.15f);
    }
    int Moves() { return player_ != nullptr ? player_->MovesPlayed() : 0; }

    // The screen rect of the board's squares as the camera shows them now.
    Rect Board() {
        const engine::Camera& cam = *engine::Camera::Main();
        const auto [w, h] = h_.Bm().GetDimensions();
        const engine::Vec2 lo = cam.WorldToScreen({0, 0, 0});
        const engine::Vec2 hi = cam.WorldToScreen({float(w), float(h), 0});
        return {lo.x, hi.y, hi.x - lo.x, lo.y - hi.y};
    }
    Rect Free() { return engine::Camera::Main()->SafeArea(); }

    // Every drawn control of the game screen shown in the last frame, with its name.
    std::vector<std::pair<std::string, Rect>> Controls() {
        engine::GameObject* ui = h_.Driver().GetScene().Find("UI");
        const float scale = ui->GetComponent<engine::Canvas>()->ScaleFactor(Screen());
        std::vector<std::pair<std::string, Rect>> out;
        engine::GameObject& game = ui->GetTransform().Find("Game")->GetGameObject();
        for (auto* c : game.GetComponentsInChildren<engine::Control>()) {
            const bool drawn = dynamic_cast<engine::Image*>(c) != nullptr ||
                               dynamic_cast<engine::Label*>(c) != nullptr;
            if (!drawn || !c->GetGameObject().ActiveInHierarchy())
                continue;
            const Rect r = c->CanvasRect();
            out.push_back(
                {c->GetGameObject().Name(), {r.x * scale, r.y * scale, r.w * scale, r.h * scale}});
        }
        return out;
    }

    // The board whole in the free rect, the free rect on the screen, no control over the board.
    void ExpectBoardClear(const std::string& when) {
        const Rect board = Board();
        const Vec2i s = Screen();
        EXPECT_TRUE(Inside(board, Free()))
            << when << ": board " << Describe(board) << " free " << Describe(Free());
        EXPECT_TRUE(Inside(Free(), {0, 0, float(s.x), float(s.y)})) << when;
        for (const auto& [name, rect] : Controls()) {
            EXPECT_FALSE(Overlap(rect, board)) << when << ": " << name << " " << Describe(rect)
                                               << " over the board " << Describe(board);
        }
    }

  private:
    MatchHarness h_;
    AutoPlayer* player_ = nullptr;
};

struct ReplyCase {
    Vec2i screen;
    std::string map;
};

class MatchViewReplies : public testing::TestWithParam<ReplyCase> {};

// Every frame of a match's opening, the computer's glides included.
TEST_P(MatchViewReplies, TheBoardStaysWholeAndClearThroughTheComputersReplies) {
    MatchView view(GetParam().screen);
    view.StartAgainstTheComputer(GetParam().map);
    view.ExpectBoardClear("at the start");
    const Rect framed = view.Board();
    constexpr int kMoves = 6;  // three replies
    int frames = 0;
    while (view.Moves() < kMoves && view.H().Gm().GameActive() && frames++ < 60 * 120) {
        view.H().Driver().Step();
        const Rect now = view.Board();
        if (!Inside(now, view.Free()) || frames % 30 == 0)
            view.ExpectBoardClear("frame " + std::to_string(frames));
        if (HasFailure())
            return;
    }
    EXPECT_GE(view.Moves(), kMoves);
    view.H().SettleCamera();
    view.ExpectBoardClear("after the replies");
    EXPECT_NEAR(view.Board().x, framed.x, 0.5f) << "a board that fits is not moved";
    EXPECT_NEAR(view.Board().y, framed.y, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Match, MatchViewReplies,
                         testing::Values(ReplyCase{{1080, 1920}, "Brandubh"},
                                         ReplyCase{{1080, 1920}, "Copenhagen"},
                                         ReplyCase{{1920, 1080}, "Brandubh"},
                                         ReplyCase{{1920, 1080}, "Copenhagen"}),
                         [](const testing::TestParamInfo<ReplyCase>& p) {
                             return std::to_string(p.param.screen.x) + "x" +
                                    std::to_string(p.param.screen.y) + p.param.map;
                         });

TEST(MatchViewResize, AResizeDuringAMatchFramesTheBoardAgain) {
    MatchView view({1080, 1920});
    view.StartAgainstTheComputer("Brandubh");
    for (const Vec2i screen :
         {Vec2i{600, 900}, Vec2i{1920, 1080}, Vec2i{1280, 1024}, Vec2i{1080, 1920}}) {
        view.H().Driver().GetPlatform().Resize(screen);
        view.H().Driver().Step();
        const std::string when = std::to_string(screen.x) + "x" + std::to_string(screen.y);
        view.ExpectBoardClear(when);
        // As large as the free rect allows, one way or the other.
        const Rect board = view.Board();
        const Rect free = view.Free();
        EXPECT_GT(std::max(board.w / free.w, board.h / free.h), 0.9f) << when;
    }
}

struct LayoutCase {
    Vec2i screen;
    std::string map;
};

class MatchViewLayout : public testing::TestWithParam<LayoutCase> {};

// All the game screen's pieces at once: status, banners, dice, result, buttons.
TEST_P(MatchViewLayout, NoControlOfTheGameScreenCoversTheBoard) {
    MatchView view(GetParam().screen);
    view.StartAgainstTheComputer(GetParam().map);
    UIManager& ui = *UIManager::instance;
    for (auto* shown : {&ui.repetition, &ui.dice, &ui.game_finished, &ui.opponentUI})
        (*shown)->SetActive(true);
    // The result's card and the strip it folds into, both at once.
    ui.game_finished->GetTransform().Find("Strip")->GetGameObject().SetActive(true);
    view.H().Driver().Step();
    const std::vector<std::string> expected = {"Resign", "Options", "Undo",  "Redo",
                                               "Hint",   "Status",  "Turn",  "Repetition",
                                               "Dice",   "Card",    "Strip", "Note"};
    std::vector<std::string> seen;
    for (const auto& control : view.Controls())
        seen.push_back(control.first);
    for (const std::string& name : expected)
        EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << name;
    view.ExpectBoardClear("everything shown");
}

INSTANTIATE_TEST_SUITE_P(
    Match, MatchViewLayout,
    testing::Values(LayoutCase{{1920, 1080}, "Alea Evangelii"},
                    LayoutCase{{1920, 1080}, "Brandubh"}, LayoutCase{{1366, 768}, "Copenhagen"},
                    LayoutCase{{1600, 1200}, "Alea Evangelii"}, LayoutCase{{2560, 1080}, "Tablut"},
                    LayoutCase{{1080, 1920}, "Copenhagen"},
                    LayoutCase{{600, 900}, "Alea Evangelii"}, LayoutCase{{1000, 1000}, "Tablut"},
                    LayoutCase{{1300, 1150}, "Brandubh"}),
    [](const testing::TestParamInfo<LayoutCase>& p) {
        std::string map = p.param.map;
        map.erase(std::remove(map.begin(), map.end(), ' '), map.end());
        return std::to_string(p.param.screen.x) + "x" + std::to_string(p.param.screen.y) + map;
    });

}  // namespace

namespace {

struct StatusCase {
    const char* name;
    Mode mode;
    int player_team;
    int current_team;
    std::string line;
};

class MatchStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(MatchStatus, SaysWhoseTurnItIsAndWhichSideThePlayerHas) {
    const StatusCase c = GetParam();
    MatchHarness h;
    h.Start(Mode::Local, Maps::instance->GetMap("Brandubh"));
    h.Gm().mode = c.mode;
    h.Gm().player_team = c.player_team;
    h.Gm().current_team = c.current_team;
    EXPECT_EQ(TurnStatusText(h.Gm()), c.line);
    h.Driver().Step();
    auto& status =
        h.Driver().GetScene().Find("UI")->GetTransform().Find("Game/Status")->GetGameObject();
    EXPECT_EQ(
        status.GetTransform().Find("Text")->GetGameObject().GetComponent<engine::Label>()->text,
        c.line);
    EXPECT_EQ(status.GetComponent<engine::Image>()->color.a, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Match, MatchStatus,
    testing::Values(
        StatusCase{"ComputerMatchMyTurn", Mode::AI, 0, 0, "Your turn - Attacker"},
        StatusCase{"ComputerMatchItsTurn", Mode::AI, 0, 1, "Computer's turn - you are Attacker"},
        StatusCase{"ComputerMatchDefending", Mode::AI, 1, 1, "Your turn - Defender"},
        StatusCase{"ComputerMatchItOpens", Mode::AI, 1, 0, "Computer's turn - you are Defender"},
        StatusCase{"OnlineMyTurn", Mode::Online, 1, 1, "Your turn - Defender"},
        StatusCase{"OnlineTheirTurn", Mode::Online, 0, 1, "Opponent's turn - you are Attacker"},
        StatusCase{"TwoPlayersAttackers", Mode::Local, -1, 0, "Attacker to move"},
        StatusCase{"TwoPlayersDefenders", Mode::Local, -1, 1, "Defender to move"}),
    [](const testing::TestParamInfo<StatusCase>& p) { return std::string(p.param.name); });

TEST(MatchStatusFlow, NothingWhileTheDiceRollsThenTheTurnsThenTheResult) {
    MatchHarness h;
    h.Gm().mode = Mode::AI;
    h.Gm().ToGame(Maps::instance->GetMap("Brandubh"), 0.15f, -1);  // the side drawn by the dice
    h.Driver().Step();
    auto& status =
        h.Driver().GetScene().Find("UI")->GetTransform().Find("Game/Status")->GetGameObject();
    auto* text = status.GetTransform().Find("Text")->GetGameObject().GetComponent<engine::Label>();
    auto* badge = status.GetComponent<engine::Image>();
    ASSERT_FALSE(h.Gm().GameActive()) << "still rolling";
    EXPECT_EQ(text->text, "");
    EXPECT_EQ(badge->color.a, 0) << "no empty badge";
    for (int i = 0; i < 600 && !h.Gm().GameActive(); ++i)
        h.Driver().Step();
    ASSERT_TRUE(h.Gm().GameActive());
    const std::string side = h.Gm().GetTeamName(h.Gm().player_team);
    EXPECT_EQ(text->text, h.Gm().player_team == 0 ? "Your turn - " + side
                                                  : "Computer's turn - you are " + side);
    EXPECT_EQ(badge->color.a, 1);
    h.Gm().Resign();
    h.Driver().Step();
    EXPECT_EQ(text->text, h.Gm().GetTeamName(h.Gm().winning_team) + " won");
    // Back at the menu the screen is hidden; the next match starts from its own state.
    UIManager::instance->ReturnToMenu();
    h.RunFor(1.5);
    ASSERT_EQ(h.Gm().state, GameManager::PlayerState::Menu);
    h.Start(Mode::Local, Maps::instance->GetMap("Brandubh"));
    EXPECT_EQ(text->text, "Attacker to move");
}

}  // namespace

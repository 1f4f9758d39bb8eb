// What the player sees of the board during a match against the computer: the board stays whole
// in the part of the screen the game screen's controls leave clear, through the computer's
// replies, a resize and the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "boards/components/maps.h"
#include "engine/core/camera.h"
#include "engine/core/material.h"
#include "engine/core/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/toggle.h"
#include "presentation/auto_player.h"
#include "presentation/camera_controller.h"
#include "presentation/visuals_manager.h"
#include "tests/match/match_harness.h"
#include "ui/move_list_view.h"
#include "ui/turn_status.h"
#include "ui/ui_manager.h"
#include "ui/view_options.h"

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

    // The screen rects of the coordinates along the board's edges, with their texts' names.
    std::vector<std::pair<std::string, Rect>> Coordinates() {
        std::vector<std::pair<std::string, Rect>> out;
        const engine::Camera& cam = *engine::Camera::Main();
        engine::GameObject* labels = h_.Driver().GetScene().Find("Coordinates");
        if (labels == nullptr)
            return out;
        for (auto* r : labels->GetComponentsInChildren<engine::SpriteRenderer>()) {
            const engine::Vec3 p = r->GetTransform().Position();
            const engine::Vec2 half =
                r->sprite->WorldSize() * (0.5f * r->GetTransform().LocalScale().x);
            const engine::Vec2 lo = cam.WorldToScreen({p.x - half.x, p.y - half.y, 0});
            const engine::Vec2 hi = cam.WorldToScreen({p.x + half.x, p.y + half.y, 0});
            out.push_back({r->GetGameObject().Name(), {lo.x, hi.y, hi.x - lo.x, lo.y - hi.y}});
        }
        return out;
    }

    // The board whole in the free rect, the free rect on the screen, no control over the board;
    // the coordinates beside the board, in the free rect too.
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
        const auto [w, h] = h_.Bm().GetDimensions();
        const auto labels = Coordinates();
        EXPECT_EQ(labels.size(), static_cast<size_t>(w + h)) << when;
        for (const auto& [name, rect] : labels) {
            EXPECT_TRUE(Inside(rect, Free()))
                << when << ": " << name << " " << Describe(rect) << " free " << Describe(Free());
            EXPECT_FALSE(Overlap(rect, board)) << when << ": " << name << " on the board";
            // Legible: a line of text at least 12 pixels high.
            EXPECT_GE(rect.h, 12) << when << ": " << name << " " << Describe(rect);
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
    for (const Vec2i screen : {Vec2i{600, 900}, Vec2i{1920, 1080}, Vec2i{1280, 1024},
                               Vec2i{2560, 1440}, Vec2i{1080, 1920}}) {
        view.H().Driver().GetPlatform().Resize(screen);
        view.H().Driver().Step();
        const std::string when = std::to_string(screen.x) + "x" + std::to_string(screen.y);
        view.ExpectBoardClear(when);
        // As large as the free rect allows, one way or the other, with the framing's room
        // (a quarter square and the coordinates') on each side of the 7 squares.
        const Rect board = view.Board();
        const Rect free = view.Free();
        const float room = CameraController::kMargin + CameraController::instance->Edge();
        EXPECT_GT(std::max(board.w / free.w, board.h / free.h), 0.99f * 7 / (7 + 2 * room)) << when;
    }
}

// The Options switch: without coordinates the board takes their room, with them it gives it
// back, and the list of names is made again in full.
TEST(MatchViewCoordinates, TurnedOffTheBoardGrowsIntoTheirRoomAndBackWhenOn) {
    MatchView view({1080, 1920});
    view.StartAgainstTheComputer("Brandubh");
    auto* options = view.H().Driver().GetScene().FindComponent<ViewOptions>();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->ShowsCoordinates());
    const float with = view.Board().w;
    // The names go at the end of a frame, the camera takes their room in the next.
    options->SetCoordinates(false);
    view.H().Driver().Step();
    view.H().Driver().Step();
    EXPECT_TRUE(view.Coordinates().empty());
    EXPECT_GT(view.Board().w, with * 1.05f);
    options->SetCoordinates(true);
    view.H().Driver().Step();
    view.H().Driver().Step();
    view.ExpectBoardClear("on again");
    EXPECT_NEAR(view.Board().w, with, 0.5f);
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
    const std::vector<std::string> expected = {"Resign", "Options", "Undo",       "Redo", "Hint",
                                               "Status", "Turn",    "Repetition", "Dice", "Card",
                                               "Strip",  "Note",    "Move List"};
    std::vector<std::string> seen;
    for (const auto& control : view.Controls())
        seen.push_back(control.first);
    for (const std::string& name : expected)
        EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << name;
    view.ExpectBoardClear("everything shown");
    // The buttons keep apart from one another and from the move list.
    const std::vector<std::string> apart = {"Resign", "Options", "Undo",
                                            "Redo",   "Hint",    "Move List"};
    std::vector<std::pair<std::string, Rect>> placed;
    for (const auto& [name, rect] : view.Controls()) {
        const bool first = std::none_of(placed.begin(), placed.end(),
                                        [&](const auto& p) { return p.first == name; });
        if (first && std::find(apart.begin(), apart.end(), name) != apart.end())
            placed.push_back({name, rect});
    }
    for (size_t i = 0; i < placed.size(); ++i) {
        for (size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(Overlap(placed[i].second, placed[j].second))
                << placed[i].first << " " << Describe(placed[i].second) << " over "
                << placed[j].first << " " << Describe(placed[j].second);
    }
    // The list has room for a few pairs of moves, and its lines stay inside it.
    auto* list = view.H().Driver().GetScene().FindComponent<MoveListView>();
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->VisibleLines(), 3);
    const Rect panel = list->GetGameObject().GetComponent<engine::Image>()->CanvasRect();
    const Rect lines = list->area->CanvasRect();
    EXPECT_TRUE(Inside(lines, panel)) << Describe(lines) << " in " << Describe(panel);
    EXPECT_LE(static_cast<float>(list->VisibleLines()) * list->row_height, lines.h + 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Match, MatchViewLayout,
    testing::Values(LayoutCase{{1920, 1080}, "Alea Evangelii"},
                    LayoutCase{{1920, 1080}, "Brandubh"}, LayoutCase{{1366, 768}, "Copenhagen"},
                    LayoutCase{{1600, 1200}, "Alea Evangelii"}, LayoutCase{{2560, 1080}, "Tablut"},
                    LayoutCase{{1080, 1920}, "Copenhagen"},
                    LayoutCase{{600, 900}, "Alea Evangelii"}, LayoutCase{{1000, 1000}, "Tablut"},
                    LayoutCase{{1300, 1150}, "Brandubh"}, LayoutCase{{2560, 1440}, "Brandubh"},
                    LayoutCase{{2560, 1440}, "Alea Evangelii"}, LayoutCase{{600, 900}, "Brandubh"}),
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

namespace {

MoveListView& MoveList(MatchHarness& h) {
    return *h.Driver().GetScene().FindComponent<MoveListView>();
}

std::string LineText(const MoveListView::Row& row) {
    return row.number->text + " " + row.moves[0]->text + " " + row.moves[1]->text;
}

// Two players tap their moves; the list writes them as they are played, the latest marked.
TEST(MatchMoveList, WritesEachMoveAsPlayedNumberedInPairsWithTheLatestMarked) {
    MatchHarness h;
    h.Start(Mode::Local, Maps::instance->GetMap("Brandubh"));
    MoveListView& list = MoveList(h);
    h.Driver().Step();
    EXPECT_FALSE(list.rows[0].object->ActiveSelf()) << "nothing before the first move";
    h.Play(1, 3, 1, 0);  // b4-b1
    h.Driver().Step();
    ASSERT_TRUE(list.rows[0].object->ActiveSelf());
    EXPECT_EQ(LineText(list.rows[0]), "1. b4-b1 ");
    EXPECT_EQ(list.rows[0].backs[0]->color, list.current_back);
    h.Play(4, 3, 4, 1);  // e4-e2
    h.Driver().Step();
    EXPECT_EQ(LineText(list.rows[0]), "1. b4-b1 e4-e2");
    EXPECT_EQ(list.rows[0].backs[0]->color, list.back);
    EXPECT_EQ(list.rows[0].backs[1]->color, list.current_back);
    EXPECT_FALSE(list.rows[1].object->ActiveSelf());
}

// Undo takes the latest move off the list, Redo writes it again with what it took.
TEST(MatchMoveList, UndoAndRedoTakeTheMoveOffAndWriteItAgainWithItsCapture) {
    MatchHarness h;
    h.Start(Mode::Local, Maps::instance->GetMap("Brandubh"));
    MoveListView& list = MoveList(h);
    h.Play(1, 3, 1, 0);  // b4-b1
    h.Play(2, 3, 2, 0);  // c4-c1 takes b1 against the corner
    h.Driver().Step();
    ASSERT_EQ(LineText(list.rows[0]), "1. b4-b1 c4-c1xb1");
    h.Gm().Undo();
    h.Driver().Step();
    EXPECT_EQ(LineText(list.rows[0]), "1. b4-b1 ");
    EXPECT_EQ(list.Current(), 0);
    h.Gm().Redo();
    h.Driver().Step();
    EXPECT_EQ(LineText(list.rows[0]), "1. b4-b1 c4-c1xb1");
    EXPECT_EQ(list.Current(), 1);
}

// More moves than lines: the current move stays in view, scrolling stays within the list,
// and a tap names the move under it.
TEST(MatchMoveList, ScrollsToTheCurrentMoveAndATapNamesTheMoveTapped) {
    MatchHarness h;
    h.Start(Mode::Local, Maps::instance->GetMap("Brandubh"));
    MoveListView& list = MoveList(h);
    list.journal = {};
    std::vector<std::string> moves;
    for (int i = 0; i < 61; ++i)
        moves.push_back("m" + std::to_string(i + 1));
    list.SetMoves(moves, 60);
    h.Driver().Step();
    const int visible = list.VisibleLines();
    ASSERT_GE(visible, 3);
    EXPECT_EQ(list.FirstLine(), 31 - visible);
    const MoveListView::Row& bottom = list.rows[static_cast<size_t>(visible - 1)];
    EXPECT_EQ(LineText(bottom), "31. m61 ");
    EXPECT_EQ(bottom.backs[0]->color, list.current_back);
    EXPECT_FALSE(list.rows[static_cast<size_t>(visible)].object->ActiveSelf());

    list.Scroll(-1000);
    EXPECT_EQ(list.FirstLine(), 0);
    EXPECT_EQ(LineText(list.rows[0]), "1. m1 m2");
    list.Scroll(1000);
    EXPECT_EQ(list.FirstLine(), 31 - visible);

    std::vector<int> picked;
    list.on_pick.AddListener([&picked](int index) { picked.push_back(index); });
    list.Scroll(-1000);
    list.Pick(1, 1);
    list.Pick(0, 0);
    list.SetMoves({"a1-a2"}, 0);
    list.Pick(0, 1);  // no move there
    EXPECT_EQ(picked, (std::vector<int>{3, 0}));
    // Making another move current brings it into view.
    list.SetMoves(moves, 60);
    list.Scroll(-1000);
    list.SetMoves(moves, 40);
    EXPECT_LE(list.FirstLine(), 20);
    EXPECT_GT(list.FirstLine() + visible, 20);
}

}  // namespace

namespace {

// The board's look chosen in Options is kept: a later start lays the board the same way.
TEST(MatchViewOptions, ThePaletteAndTheCoordinatesAreKeptForTheNextStart) {
    const std::filesystem::path dir = tafl_test::ScratchDir("tafl_view");
    std::filesystem::create_directories(dir);
    GameSceneOptions options;
    options.data_folder = dir.string();
    BoardColours chosen{};
    {
        MatchHarness h(options);
        auto* view = h.Driver().GetScene().FindComponent<ViewOptions>();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->ShowsCoordinates());
        EXPECT_FALSE(view->ColourBlind());
        view->colour_blind_toggle->SetIsOn(true);  // as a tap on it
        view->coordinates_toggle->SetIsOn(false);
        chosen = view->colour_blind;
        EXPECT_EQ(h.Gm().team_colors, chosen.teams);
    }
    MatchHarness h(options);
    auto* view = h.Driver().GetScene().FindComponent<ViewOptions>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->ColourBlind());
    EXPECT_FALSE(view->ShowsCoordinates());
    EXPECT_TRUE(view->colour_blind_toggle->IsOn());
    h.Start(Mode::Local, Maps::instance->GetMap("Brandubh"));
    EXPECT_EQ(h.Gm().team_colors, chosen.teams);
    EXPECT_EQ(h.Driver().GetScene().Find("Coordinates")->GetTransform().Children().size(), 0u);
    // A piece laid in the match wears its side's colour of the kept palette.
    engine::GameObject* attacker = VisualsManager::instance->GetPiece(3, 0);
    ASSERT_NE(attacker, nullptr);
    auto* body = attacker->GetComponentInChildren<engine::SpriteRenderer>();
    EXPECT_EQ(body->GetMaterial().GetColor("_TeamColor"), chosen.teams[0]);
    std::filesystem::remove_all(dir);
}

}  // namespace

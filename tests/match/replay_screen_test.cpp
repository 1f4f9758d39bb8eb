// Saved games from the menu: the records in the data folder listed, one opened on the board and
// stepped through, jumped in from the move list, played on by itself, closed to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/keys.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "presentation/last_move_marks.h"
#include "scene/ui_art/screens.h"
#include "tests/match/match_harness.h"
#include "ui/move_list_view.h"
#include "ui/replay_screen.h"
#include "ui/saved_games.h"
#include "ui/ui_manager.h"

namespace {

namespace fs = std::filesystem;
using engine::Rect;

// The folder is made first because an ofstream creates none. The stream is a temporary, closed at
// the end of its statement, so the file is complete when the function returns.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Gives each test a match harness and two records on the Brandubh map. The newer one, 110000,
// holds a move that cannot be replayed and takes row 0 of the list; the older one has three good
// moves and takes row 1. The tests rely on those rows.
class ReplayScreenTest : public testing::Test {
  protected:
    explicit ReplayScreenTest(engine::Vec2i screen = {1080, 1920}) : h_({}, true, screen) {
        const fs::path games = fs::path(h_.Gm().data_folder) / "games";
        // The third move takes e2; the record leaves that out.
        Write(games / "2026-12-24-100000.txt",
              "[Map \"Brandubh\"]\n[Result \"*\"]\n\n1. b4-b1 e4-e2 2. f4-f2\n");
        Write(games / "2026-12-24-110000.txt", "[Map \"Brandubh\"]\n\n1. b4-b9\n");
    }
    engine::GameObject& Ui(const std::string& path) {
        return h_.Driver().GetScene().Find("UI")->GetTransform().Find(path)->GetGameObject();
    }
    SavedGames& Saved() { return *Ui("Saved Games").GetComponent<SavedGames>(); }
    ReplayScreen& Replay() { return *Ui("Replay").GetComponent<ReplayScreen>(); }
    bool Occupied(int x, int y) { return h_.Bm().TileOccupied(x, y); }
    // Joins the move number and both moves of a row with spaces. Where the second move is blank
    // the line still ends in a space, as in "2. f4-f2xe2 ".
    std::string Line(int row) {
        const MoveListView::Row& r = Replay().list->rows[static_cast<size_t>(row)];
        return r.number->text + " " + r.moves[0]->text + " " + r.moves[1]->text;
    }
    // Row 1 is the older record, the one that can be replayed. The camera is settled last, so that
    // a test may turn world positions into screen positions right away.
    void OpenTheGood() {
        OpenSavedGames(h_.Driver().GetScene());
        h_.Driver().Step();
        Saved().Pick(1);
        h_.Driver().Step();
        h_.SettleCamera();
    }

    MatchHarness h_;
};

TEST_F(ReplayScreenTest, ListsTheRecordsNewestFirstAndSaysWhyOneCannotBeReplayed) {
    OpenSavedGames(h_.Driver().GetScene());
    h_.Driver().Step();
    ASSERT_EQ(Saved().Files().size(), 2u);
    EXPECT_EQ(Saved().entries[0].name->text, "2026-12-24-110000");
    EXPECT_EQ(Saved().entries[1].detail->text, "Brandubh, 3 moves, unfinished");
    // The panel's rows exist whether or not a record fills them; with two records, row 2 is there
    // but hidden.
    EXPECT_FALSE(Saved().entries[2].object->ActiveSelf());
    Saved().Pick(0);
    EXPECT_TRUE(Ui("Saved Games").ActiveSelf()) << "still open";
    EXPECT_TRUE(UIManager::instance->menuUI->ActiveSelf()) << "the menu stays";
    EXPECT_FALSE(Replay().GetGameObject().ActiveSelf());
    EXPECT_NE(Saved().status->text.find("2026-12-24-110000.txt: line 3"), std::string::npos)
        << Saved().status->text;
    h_.Driver().Key(engine::keys::kEscape);
    EXPECT_FALSE(Ui("Saved Games").ActiveSelf());
}

// More records than the panel holds: a page at a time, the turners shown only then.
TEST_F(ReplayScreenTest, TurnsPagesOnlyWhenTheRecordsFillMoreThanOne) {
    OpenSavedGames(h_.Driver().GetScene());
    h_.Driver().Step();
    EXPECT_FALSE(Saved().next->ActiveSelf());
    const fs::path games = fs::path(h_.Gm().data_folder) / "games";
    // The files are stamped 090000 on five days, none later than the day of the fixture's two
    // records, so all five sort below them and 110000 stays on top.
    for (int i = 0; i < 5; ++i)
        Write(games / ("2026-12-2" + std::to_string(i) + "-090000.txt"), "[Map \"Tablut\"]\n");
    // These files were written while the panel was open, so the list has to be read again before
    // it counts 2 + 5 = 7.
    Saved().Refresh();
    ASSERT_EQ(Saved().Files().size(), 7u);
    const size_t per_page = Saved().entries.size();
    // The test needs a second page, and a hidden row on it. With 5 rows a page, for example, page
    // two would show 2 records and entries[2] would be the first empty row. The index 7 - per_page
    // stays inside the rows only if a page has at least 4.
    ASSERT_LT(per_page, 7u);
    EXPECT_TRUE(Saved().next->ActiveSelf());
    Saved().Page(1);
    EXPECT_EQ(Saved().FirstShown(), static_cast<int>(per_page));
    EXPECT_EQ(Saved().entries[0].name->text, fs::path(Saved().Files()[per_page]).stem().string());
    EXPECT_FALSE(Saved().entries[7 - per_page].object->ActiveSelf());
    Saved().Page(5);
    EXPECT_EQ(Saved().FirstShown(), static_cast<int>(per_page)) << "no page past the last";
    // A jump too far back ends at the first record, just as one too far forward ended on the last
    // page.
    Saved().Page(-5);
    EXPECT_EQ(Saved().FirstShown(), 0);
    EXPECT_EQ(Saved().entries[0].name->text, "2026-12-24-110000");
}

TEST_F(ReplayScreenTest, StepsJumpsAndPlaysOnByItselfThenClosesToTheMenu) {
    OpenTheGood();
    ReplayScreen& r = Replay();
    ASSERT_TRUE(r.GetGameObject().ActiveSelf());
    EXPECT_FALSE(Ui("Saved Games").ActiveSelf());
    EXPECT_FALSE(UIManager::instance->menuUI->ActiveSelf());
    EXPECT_EQ(r.position->text, "Move 0 of 3");
    // Squares count from zero: the letter gives x and the number less one gives y, so b4 is (1,
    // 3), b1 is (1, 0) and e2 is (4, 1).
    EXPECT_TRUE(Occupied(1, 3));
    EXPECT_EQ(Line(0), "1. b4-b1 e4-e2");
    EXPECT_EQ(Line(1), "2. f4-f2xe2 ") << "what the rules took, though the record left it out";

    r.Next();
    EXPECT_FALSE(Occupied(1, 3));
    EXPECT_TRUE(Occupied(1, 0));
    LastMoveMarks& marks = *r.marks;
    EXPECT_TRUE(marks.to_mark->ActiveSelf());
    EXPECT_EQ(marks.to_mark->GetTransform().Position(), (engine::Vec3{1, 0, 0}));
    // The list marks the move just played by its index from zero, so one move shown means current
    // move 0.
    EXPECT_EQ(r.list->Current(), 0);
    r.Last();
    EXPECT_FALSE(Occupied(4, 1)) << "e2 taken";
    EXPECT_EQ(r.position->text, "Move 3 of 3");
    r.Next();
    EXPECT_EQ(r.Shown(), 3u) << "no further than the end";
    // A tap on e4-e2 in the list: the position after it.
    r.list->Pick(0, 1);
    // Row 0, second move, is the second move of the game, so two moves are shown and the piece on
    // e2 is not yet taken. This also proves that a jump backwards restores captured pieces.
    EXPECT_EQ(r.Shown(), 2u);
    EXPECT_TRUE(Occupied(4, 1));
    r.Previous();
    r.Previous();
    // Two steps back reach the start, 2 to 1 to 0; the third must change nothing.
    r.Previous();
    EXPECT_EQ(r.Shown(), 0u);
    EXPECT_FALSE(marks.to_mark->ActiveSelf());

    r.SetAutoplay(true);
    EXPECT_EQ(r.play_caption->text, "Pause");
    // A tenth of a second over one interval: enough for the first move, too short for the second.
    h_.RunFor(r.autoplay_interval + 0.1);
    EXPECT_EQ(r.Shown(), 1u);
    // Two moves are left, and three intervals leave time to spare in which autoplay has to switch
    // itself off at the end.
    h_.RunFor(3 * r.autoplay_interval);
    EXPECT_EQ(r.Shown(), 3u);
    EXPECT_FALSE(r.Autoplaying()) << "stops at the end";
    EXPECT_EQ(r.play_caption->text, "Play");

    // The keys: Home, Right, End, Left; Escape closes.
    h_.Driver().Key(engine::keys::kHome);
    EXPECT_EQ(r.Shown(), 0u);
    h_.Driver().Key(engine::keys::kRight);
    EXPECT_EQ(r.Shown(), 1u);
    h_.Driver().Key(engine::keys::kEnd);
    // End shows all 3 moves and Left takes one back, hence 2.
    h_.Driver().Key(engine::keys::kLeft);
    EXPECT_EQ(r.Shown(), 2u);
    h_.Driver().Key(engine::keys::kEscape);
    h_.Driver().Step();
    EXPECT_FALSE(r.GetGameObject().ActiveSelf());
    EXPECT_TRUE(UIManager::instance->menuUI->ActiveSelf());
    // Closing must clear the replay's board as well, leaving no tiles under the menu.
    EXPECT_TRUE(h_.Driver().GetScene().Find("Tiles")->GetTransform().Children().empty());
    EXPECT_FALSE(marks.to_mark->ActiveSelf());
    // The marks must be left hidden, with follow switched on again.
    EXPECT_TRUE(marks.follow);
}

// Two rectangles overlap only if they share more than half a pixel on both axes, so edges that
// touch or differ by rounding pass. If a ends at x 100 and b starts at 99.6, then 99.6 + 0.5 is
// not below 100 and there is no overlap.
bool Overlap(const Rect& a, const Rect& b) {
    constexpr float kPixel = 0.5f;
    return a.x + kPixel < b.x + b.w && b.x + kPixel < a.x + a.w && a.y + kPixel < b.y + b.h &&
           b.y + kPixel < a.y + a.h;
}

// Hands the screen size to the base constructor, because the harness takes it when it is built and
// the layout has to start out at that size.
class ReplayScreenLayout : public ReplayScreenTest,
                           public testing::WithParamInterface<engine::Vec2i> {
  protected:
    ReplayScreenLayout() : ReplayScreenTest(GetParam()) {}
};

// The replay's title, position, buttons and move list beside or below the board, never on it.
TEST_P(ReplayScreenLayout, NoControlCoversTheBoard) {
    OpenTheGood();
    Replay().Last();
    h_.Driver().Step();
    const engine::Camera& cam = *engine::Camera::Main();
    const engine::Vec2 lo = cam.WorldToScreen({0, 0, 0});
    const engine::Vec2 hi = cam.WorldToScreen({7, 7, 0});
    // World y grows upwards and screen y downwards, so the far corner (7, 7) gives the top edge,
    // and the height is lo.y - hi.y.
    const Rect board{lo.x, hi.y, hi.x - lo.x, lo.y - hi.y};
    const Rect screen{0, 0, static_cast<float>(GetParam().x), static_cast<float>(GetParam().y)};
    // Controls report their rectangles in canvas units while the board was measured in screen
    // pixels; the factor brings both to pixels before they are compared.
    const float scale =
        h_.Driver().GetScene().Find("UI")->GetComponent<engine::Canvas>()->ScaleFactor(GetParam());
    int seen = 0;
    for (auto* c : Replay().GetGameObject().GetComponentsInChildren<engine::Control>()) {
        // Only images and labels are measured; a control of another kind is passed over and not
        // counted.
        if (dynamic_cast<engine::Image*>(c) == nullptr &&
            dynamic_cast<engine::Label*>(c) == nullptr)
            continue;
        const Rect r = c->CanvasRect();
        const Rect on_screen{r.x * scale, r.y * scale, r.w * scale, r.h * scale};
        EXPECT_FALSE(Overlap(on_screen, board)) << c->GetGameObject().Name();
        EXPECT_TRUE(on_screen.x >= -0.5f && on_screen.y >= -0.5f &&
                    on_screen.x + on_screen.w <= screen.w + 0.5f &&
                    on_screen.y + on_screen.h <= screen.h + 0.5f)
            << c->GetGameObject().Name() << " off the screen";
        ++seen;
    }
    // Without this count the loop would pass even if it had found no controls to check.
    EXPECT_GT(seen, 10);
    EXPECT_GE(Replay().list->VisibleLines(), 3);
}

INSTANTIATE_TEST_SUITE_P(Replay, ReplayScreenLayout,
                         testing::Values(engine::Vec2i{600, 900}, engine::Vec2i{1080, 1920},
                                         engine::Vec2i{1920, 1080}, engine::Vec2i{2560, 1440}),
                         [](const testing::TestParamInfo<engine::Vec2i>& p) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so a size becomes, for example, 600x900.
                             return std::to_string(p.param.x) + "x" + std::to_string(p.param.y);
                         });

}  // namespace

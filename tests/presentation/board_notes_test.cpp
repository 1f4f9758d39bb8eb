// What the board shows of the match besides its pieces: the journal of moves, the last move's
// squares and the coordinates along the edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/screen.h"
#include "engine/core/sprite_renderer.h"
#include "engine/platform/headless/headless_driver.h"
#include "presentation/board_coordinates.h"
#include "presentation/last_move_marks.h"
#include "presentation/move_journal.h"
#include "rules/move_execution.h"
#include "tests/presentation/board_test_scene.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using Tafl::Move;

class BoardNotes : public testing::Test {
  protected:
    // Plays `move` for `team` as a match does: executed, then written to the history.
    void Play(const Move& move, int team) {
        MoveObserver quiet;
        ExecuteMove(scene_.bm, move, quiet);
        scene_.bm.AddToHistory(move, team);
        driver_.Step();
    }
    template <class T>
    T& Find() {
        T* found = driver_.GetScene().FindComponent<T>();
        EXPECT_NE(found, nullptr);
        return *found;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (const JournalEntry& e : Find<MoveJournal>().Entries())
            out.push_back(std::to_string(e.team) + " " + e.text);
        return out;
    }
    // Attackers on d1 and d6, a defender between them on d5 and one on g1.
    static Tafl::BoardPtr OpeningBoard() {
        auto board = EmptyBoard(7, 7);
        PutPiece(*board, 3, 0, "Swede", 0);
        PutPiece(*board, 3, 5, "Swede", 0);
        PutPiece(*board, 3, 4, "Swede", 1);
        PutPiece(*board, 6, 0, "Swede", 1);
        return board;
    }
    void SpawnOpening() {
        scene_.Spawn(OpeningBoard());
        driver_.Step();
    }

    engine::HeadlessDriver driver_{{1080, 1920}, 1.0 / 60, TAFL_SOURCE_DIR "/assets"};
    BoardTestScene scene_{driver_.GetEngine()};
};

TEST_F(BoardNotes, TheJournalWritesBothSidesInTurnWithWhatEachMoveTook) {
    SpawnOpening();
    EXPECT_TRUE(Texts().empty());
    Play({3, 0, 3, 3}, 0);  // d1-d4 closes on d5
    Play({6, 0, 6, 3}, 1);
    Play({3, 3, 0, 3}, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"0 d1-d4xd5", "1 g1-g4", "0 d4-a4"}));
    const JournalEntry* last = Find<MoveJournal>().Last();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->move, Move(3, 3, 0, 3));
    EXPECT_TRUE(last->captures.empty());

    // A move taken back: the ones before it stay as written; the next is written anew.
    scene_.bm.history_t0.pop_back();
    driver_.Step();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"0 d1-d4xd5", "1 g1-g4"}));
    Play({0, 3, 0, 1}, 0);  // the piece stays where the move left it: a4
    EXPECT_EQ(Texts(), (std::vector<std::string>{"0 d1-d4xd5", "1 g1-g4", "0 a4-a2"}));
    // As undo to the start lays it: a board of its own in the opening position, no history.
    scene_.bm.board = OpeningBoard();
    scene_.bm.ClearHistory();
    driver_.Step();
    EXPECT_TRUE(Texts().empty());
    // Redone: the one move since the last look takes d5 again.
    Play({3, 0, 3, 3}, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"0 d1-d4xd5"}));
    // A new match on a new board starts empty.
    SpawnOpening();
    scene_.bm.ClearHistory();
    driver_.Step();
    EXPECT_TRUE(Texts().empty());
}

TEST_F(BoardNotes, TheLastMoveMarksBothSidesMovesAndLeavesWithTheBoard) {
    SpawnOpening();
    auto& marks = Find<LastMoveMarks>();
    EXPECT_FALSE(marks.from_mark->ActiveSelf());
    EXPECT_FALSE(marks.to_mark->ActiveSelf());
    const struct {
        Move move;
        int team;
    } moves[] = {{{3, 0, 3, 3}, 0}, {{6, 0, 6, 2}, 1}};
    for (const auto& m : moves) {
        Play(m.move, m.team);
        driver_.Step();
        ASSERT_TRUE(marks.from_mark->ActiveSelf());
        ASSERT_TRUE(marks.to_mark->ActiveSelf());
        // On the cells themselves, as tiles are.
        const auto at = [](Tafl::Point p) {
            return Vec3{static_cast<float>(p.x), static_cast<float>(p.y), 0};
        };
        EXPECT_EQ(marks.from_mark->GetTransform().Position(), at(m.move.from)) << m.team;
        EXPECT_EQ(marks.to_mark->GetTransform().Position(), at(m.move.to)) << m.team;
    }
    scene_.creator.RemoveBoard();
    driver_.Step();
    EXPECT_FALSE(marks.from_mark->ActiveSelf());
    EXPECT_FALSE(marks.to_mark->ActiveSelf());
}

// An 11 x 9 board, so that columns and rows cannot be mixed up.
TEST_F(BoardNotes, CoordinatesNameColumnsAlongTheBottomAndRowsUpTheLeft) {
    auto& coordinates = Find<BoardCoordinates>();
    scene_.Spawn(EmptyBoard(11, 9));
    driver_.Step();
    ASSERT_EQ(coordinates.LabelCount(), 11 + 9);
    const std::string letters = "abcdefghijk";
    for (int x = 0; x < 11; ++x) {
        engine::Transform* label =
            coordinates.GetGameObject().GetTransform().Find("Column " + letters.substr(x, 1));
        ASSERT_NE(label, nullptr) << x;
        EXPECT_FLOAT_EQ(label->Position().x, static_cast<float>(x) + 0.5f);
        EXPECT_LT(label->Position().y, -0.22f) << "outside the frame";
    }
    for (int y = 0; y < 9; ++y) {
        engine::Transform* label =
            coordinates.GetGameObject().GetTransform().Find("Row " + std::to_string(y + 1));
        ASSERT_NE(label, nullptr) << y;
        EXPECT_FLOAT_EQ(label->Position().y, static_cast<float>(y) + 0.5f);
        EXPECT_LT(label->Position().x, -0.22f) << "outside the frame";
    }

    // The camera frames them with the board: every label whole on the screen.
    scene_.camera.Activate();
    driver_.Step();
    const engine::Camera& cam = *scene_.camera.main_cam;
    const engine::Vec2i screen = engine::Screen::Size();
    for (auto* r : coordinates.GetGameObject().GetComponentsInChildren<engine::SpriteRenderer>()) {
        const Vec3 p = r->GetTransform().Position();
        const engine::Vec2 half =
            r->sprite->WorldSize() * (0.5f * r->GetTransform().LocalScale().x);
        const engine::Vec2 lo = cam.WorldToScreen({p.x - half.x, p.y - half.y, 0});
        const engine::Vec2 hi = cam.WorldToScreen({p.x + half.x, p.y + half.y, 0});
        EXPECT_GE(lo.x, 0) << r->GetGameObject().Name();
        EXPECT_LE(lo.y, static_cast<float>(screen.y)) << r->GetGameObject().Name();
        EXPECT_LE(hi.x, static_cast<float>(screen.x)) << r->GetGameObject().Name();
        EXPECT_GT(hi.y, 0) << r->GetGameObject().Name();
    }

    // Hidden: none, and no room kept for them; a smaller board gets its own names.
    coordinates.shown = false;
    driver_.Step();
    EXPECT_EQ(coordinates.LabelCount(), 0);
    EXPECT_EQ(scene_.camera.Edge(), 0);
    coordinates.shown = true;
    scene_.creator.RemoveBoard();
    scene_.Spawn(EmptyBoard(7, 7));
    driver_.Step();
    EXPECT_EQ(coordinates.LabelCount(), 14);
    EXPECT_EQ(coordinates.GetGameObject().GetTransform().Find("Column h"), nullptr);
    scene_.creator.RemoveBoard();
    driver_.Step();
    EXPECT_EQ(coordinates.LabelCount(), 0);
}

// Past the letters a to z: columns numbered, moves in the numeric form, nothing refused.
TEST_F(BoardNotes, ABoardWiderThanTheAlphabetIsNamedByNumbers) {
    auto board = EmptyBoard(28, 5);
    PutPiece(*board, 27, 0, "Swede", 0);
    scene_.Spawn(board);
    driver_.Step();
    auto& coordinates = Find<BoardCoordinates>();
    EXPECT_EQ(coordinates.LabelCount(), 28 + 5);
    engine::Transform& labels = coordinates.GetGameObject().GetTransform();
    EXPECT_NE(labels.Find("Column z"), nullptr);
    EXPECT_NE(labels.Find("Column 27"), nullptr);
    Play({27, 0, 27, 3}, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"0 27,0-27,3"}));
}

}  // namespace

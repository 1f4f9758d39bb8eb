/*
 * Drives the board's visual layer on a headless engine and checks what ends up in the scene. A
 * test fills a board, hands it to Spawn and then calls the visuals directly; square (x, y) of the
 * board maps to the world position (x + 0.5, y + 0.5). Paths are read back from the active markers
 * in step_pool, other effects from root objects found by name. Timed effects run as routines and
 * move on only while the driver is run for some seconds. Tests that spawn more than one board call
 * RemoveBoard in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/animator.h"
#include "engine/core/log.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite_renderer.h"
#include "engine/platform/headless/headless_driver.h"
#include "match/game_manager.h"
#include "tests/presentation/board_test_scene.h"

namespace {

using engine::GameObject;
using engine::Vec3;

using Square = std::pair<int, int>;

// googletest builds a new fixture object per test, so the driver, the scene and the marker pool
// start afresh and no running effect carries over.
class PresentationVisuals : public testing::Test {
  protected:
    // The squares whose centres hold an active path marker.
    std::set<Square> MarkedSquares() const {
        // The set drops the order of the markers and folds two on the same square into one;
        // ActiveMarkers counts each of them.
        std::set<Square> out;
        for (const auto& marker : scene_.visuals.step_pool) {
            if (!marker || !marker->ActiveSelf())
                continue;
            const Vec3 p = marker->GetTransform().Position();
            // A fraction of one half proves the marker is centred, and lets the casts below
            // recover the square by truncation: (2.5, 5.5) becomes (2, 5).
            EXPECT_FLOAT_EQ(p.x - std::floor(p.x), 0.5f);
            EXPECT_FLOAT_EQ(p.y - std::floor(p.y), 0.5f);
            EXPECT_EQ(p.z, 0);
            out.insert({static_cast<int>(p.x), static_cast<int>(p.y)});
        }
        return out;
    }
    // An empty pool entry counts as not active, just as MarkedSquares skips it.
    int ActiveMarkers() const {
        return static_cast<int>(std::count_if(scene_.visuals.step_pool.begin(),
                                              scene_.visuals.step_pool.end(),
                                              [](const auto& m) { return m && m->ActiveSelf(); }));
    }
    // Only root objects are searched, so anything parented elsewhere, such as a pooled marker, is
    // not found. The pointers do not keep their objects alive, which is why the tests ask again
    // after running the driver.
    std::vector<GameObject*> RootsNamed(const std::string& name) {
        std::vector<GameObject*> out;
        for (GameObject* o : driver_.GetScene().RootObjects()) {
            if (o->Name() == name)
                out.push_back(o);
        }
        return out;
    }

    // Has to stay declared before scene_: members are built in declaration order, and scene_ is
    // constructed from this driver's engine. Destruction runs the other way round, so the engine
    // outlives the scene.
    engine::HeadlessDriver driver_{{1080, 1920}, 1.0 / 60, TAFL_SOURCE_DIR "/assets"};
    BoardTestScene scene_{driver_.GetEngine()};
};

// On an empty board a piece reaches w - 1 squares along its row and h - 1 along its column,
// wherever it stands. On the 7 by 5 board that makes 6 + 4 = 10 markers, so a corner piece uses up
// the whole pool.
TEST_F(PresentationVisuals, ThePoolCoversTheLongestReach) {
    struct Case {
        int w, h;
    } cases[] = {{9, 9}, {11, 11}, {7, 5}};
    for (const Case& c : cases) {
        auto board = EmptyBoard(c.w, c.h);
        PutPiece(*board, 0, 0, "Swede", 0);
        scene_.Spawn(board);
        ASSERT_EQ(static_cast<int>(scene_.visuals.step_pool.size()), c.w + c.h - 2);
        EXPECT_EQ(ActiveMarkers(), 0);
        scene_.visuals.HighlightPaths(0, 0);
        EXPECT_EQ(ActiveMarkers(), c.w + c.h - 2);
        scene_.visuals.HidePaths();
        EXPECT_EQ(ActiveMarkers(), 0);
        // One scene serves the whole loop, so this board is taken down before the next size is
        // spawned.
        scene_.creator.RemoveBoard();
    }
}

// A square the piece may cross but not stop on gets no marker, yet the scan goes on behind it. The
// Swede at (4, 2) moving up marks (4, 3), skips the throne at (4, 4) and marks (4, 5) to (4, 8).
TEST_F(PresentationVisuals, PathsPassOverFixturesThePieceMayNotStopOn) {
    struct Case {
        const char* what;
        int w;
        Tafl::Rules rules;
        std::vector<std::pair<Square, const char*>> fixtures;
        Square piece_at;
        const char* piece;
        std::set<Square> expected;
    } cases[] = {
        {"a Swede beside an exit",
         9,
         {},
         {{{0, 1}, "Exit"}},
         {1, 1},
         "Swede",
         {{1, 0},
          {2, 1},
          {3, 1},
          {4, 1},
          {5, 1},
          {6, 1},
          {7, 1},
          {8, 1},
          {1, 2},
          {1, 3},
          {1, 4},
          {1, 5},
          {1, 6},
          {1, 7},
          {1, 8}}},
        {"the King beside an exit",
         9,
         {},
         {{{0, 1}, "Exit"}},
         {1, 1},
         "King",
         {{0, 1},
          {1, 0},
          {2, 1},
          {3, 1},
          {4, 1},
          {5, 1},
          {6, 1},
          {7, 1},
          {8, 1},
          {1, 2},
          {1, 3},
          {1, 4},
          {1, 5},
          {1, 6},
          {1, 7},
          {1, 8}}},
        {"a Swede below the throne",
         9,
         Tafl::Rules{.kings_throne = true},
         {},
         {4, 2},
         "Swede",
         {{4, 3},
          {4, 5},
          {4, 6},
          {4, 7},
          {4, 8},
          {4, 1},
          {4, 0},
          {0, 2},
          {1, 2},
          {2, 2},
          {3, 2},
          {5, 2},
          {6, 2},
          {7, 2},
          {8, 2}}},
    };
    // The two exit cases differ in a single square: (0, 1) is in the King's set of 16 and missing
    // from the Swede's set of 15.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto board = EmptyBoard(c.w, c.w, "Grass", c.rules);
        for (const auto& [at, type] : c.fixtures)
            PutObject(*board, at.first, at.second, type);
        // The first letter picks the side: a name starting with K goes to team 1, the others to
        // team 0.
        PutPiece(*board, c.piece_at.first, c.piece_at.second, c.piece, c.piece[0] == 'K' ? 1 : 0);
        scene_.Spawn(board);
        scene_.visuals.HighlightPaths(c.piece_at.first, c.piece_at.second);
        EXPECT_EQ(MarkedSquares(), c.expected);
        scene_.creator.RemoveBoard();
    }
}

TEST_F(PresentationVisuals, PathsStopAtPiecesAndTheEdge) {
    auto board = EmptyBoard(9, 9);
    PutPiece(*board, 3, 5, "Swede", 0);
    PutPiece(*board, 1, 5, "Swede", 1);  // left: blocked after one square
    PutPiece(*board, 3, 6, "Swede", 0);  // up: blocked at once
    scene_.Spawn(board);
    scene_.visuals.HighlightPaths(3, 5);
    // Both blockers stop the path, although (1, 5) belongs to the other team and (3, 6) to the
    // mover's own. That leaves one square to the left, none up, five to the right and five down.
    const std::set<Square> expected = {{2, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5},
                                       {3, 4}, {3, 3}, {3, 2}, {3, 1}, {3, 0}};
    EXPECT_EQ(MarkedSquares(), expected);
    // The first marker, for (2, 5), sits on the square's centre.
    EXPECT_EQ(scene_.visuals.step_pool[0]->GetTransform().Position(), (Vec3{2.5f, 5.5f, 0}));
}

TEST_F(PresentationVisuals, ANewMatchReplacesTheMarkerContainer) {
    scene_.Spawn(EmptyBoard(9, 9));
    // A Ref turns false once its object is destroyed, so it can show below that the old container
    // is gone; a raw pointer would only dangle.
    engine::Ref<GameObject> first = scene_.visuals.marker_parent;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Name(), "Markers");
    // The container holds the whole pool: 9 + 9 - 2 = 16 here, and 7 + 7 - 2 = 12 for the second
    // board.
    EXPECT_EQ(first->GetTransform().ChildCount(), 16);
    scene_.creator.RemoveBoard();
    scene_.Spawn(EmptyBoard(7, 7));
    EXPECT_FALSE(first);
    EXPECT_EQ(RootsNamed("Markers").size(), 1u);
    EXPECT_EQ(scene_.visuals.marker_parent->GetTransform().ChildCount(), 12);
}

TEST_F(PresentationVisuals, LookupsFindVisualsByTruncatedPosition) {
    auto board = EmptyBoard(9, 9);
    PutPiece(*board, 2, 3, "Swede", 0);
    scene_.Spawn(board);
    GameObject* piece = scene_.visuals.GetPiece(2, 3);
    ASSERT_NE(piece, nullptr);
    // Swapping the coordinates must miss, which a piece on the diagonal could not show.
    EXPECT_EQ(scene_.visuals.GetPiece(3, 2), nullptr);
    EXPECT_EQ(scene_.visuals.GetObject(2, 3), nullptr);
    // Moved within its square it is still found there.
    piece->GetTransform().SetPosition({2.9f, 3.7f, 0});
    // Truncation takes (2.9, 3.7) to (2, 3); rounding would have put the piece on (3, 4).
    EXPECT_EQ(scene_.visuals.GetPiece(2, 3), piece);
    EXPECT_EQ(scene_.visuals.GetAllPieces(), std::vector<GameObject*>{piece});
}

TEST_F(PresentationVisuals, SortOrderFollowsTheRow) {
    auto board = EmptyBoard(9, 9);
    PutPiece(*board, 1, 1, "King", 1);
    scene_.Spawn(board);
    GameObject& piece = *scene_.visuals.GetPiece(1, 1);
    // The row comes from the argument, not from where the piece stands: this one is on row 1 and
    // is sorted as if on row 4.
    scene_.visuals.ChangePieceSortOrder(piece, 4);
    engine::Transform& root = piece.GetTransform();
    auto order = [](engine::Transform* t) {
        return t->GetGameObject().GetComponent<engine::SpriteRenderer>()->sorting_order;
    };
    // For row 4 the first child gets -4, the child below it -5 and the second child -6, so higher
    // rows get lower numbers.
    EXPECT_EQ(order(root.GetChild(0)), -4);
    EXPECT_EQ(order(root.GetChild(0)->GetChild(0)), -5);
    EXPECT_EQ(order(root.GetChild(1)), -6);
}

TEST_F(PresentationVisuals, TeamHighlightsMarkThePiecesThenFadeAway) {
    auto board = EmptyBoard(9, 9);
    PutPiece(*board, 1, 2, "Swede", 0);
    PutPiece(*board, 6, 6, "Swede", 0);
    PutPiece(*board, 4, 4, "King", 1);
    scene_.Spawn(board);
    scene_.visuals.HighlightTeam(0);
    engine::Transform& markers = scene_.visuals.marker_parent->GetTransform();
    std::set<std::pair<float, float>> at;
    // Highlights share their parent with the pooled path markers, so the name has to tell them
    // apart.
    for (engine::Transform* child : markers.Children()) {
        if (child->GetGameObject().Name() == "Highlight") {
            at.insert({child->Position().x, child->Position().y});
        }
    }
    // The King at (4, 4) is on team 1 and must not show up here.
    EXPECT_EQ(at, (std::set<std::pair<float, float>>{{1.5f, 2.5f}, {6.5f, 6.5f}}));
    // The faded highlights have to be destroyed, not just hidden, since inactive children still
    // count in ChildCount.
    driver_.RunFor(4);
    EXPECT_EQ(markers.ChildCount(), 16);  // only the pool is left
}

TEST_F(PresentationVisuals, PlacingAPieceDropsItThenRaisesDustThatClearsAway) {
    auto board = EmptyBoard(9, 9);
    PutPiece(*board, 3, 5, "Swede", 0);
    scene_.Spawn(board);
    scene_.visuals.RunAnimation(3, 5, "Pickup");
    auto* animator = scene_.visuals.GetPiece(3, 5)->GetComponentInChildren<engine::Animator>();
    EXPECT_EQ(animator->CurrentClip(), "Pickup");
    // The routine runs up to its first wait at once: the clip has changed already, while the dust
    // is still to come, though no time has passed.
    scene_.visuals.StartRoutine(scene_.visuals.PlacePiece(3, 5));
    EXPECT_EQ(animator->CurrentClip(), "Drop");
    EXPECT_TRUE(RootsNamed("Dust").empty());
    driver_.RunFor(0.27);
    auto dust = RootsNamed("Dust");
    ASSERT_EQ(dust.size(), 1u);
    // The dust starts 0.2 below the centre of the square, at 5.3 instead of 5.5.
    EXPECT_EQ(dust[0]->GetTransform().Position(), (Vec3{3.5f, 5.3f, 0}));
    EXPECT_TRUE(dust[0]->GetComponent<engine::ParticleSystem>()->IsPlaying());
    driver_.RunFor(2.5);
    EXPECT_TRUE(RootsNamed("Dust").empty());
}

TEST_F(PresentationVisuals, ACapturedPieceGoesAfterItsEffect) {
    auto board = EmptyBoard(9, 9);
    PutPiece(*board, 2, 2, "Swede", 1);
    scene_.Spawn(board);
    engine::Ref<GameObject> piece = scene_.visuals.GetPiece(2, 2);
    // The flash appears without running the driver, while the piece itself stays for now.
    scene_.visuals.StartRoutine(scene_.visuals.DestroyPiece(piece));
    auto flash = RootsNamed("DestroyEffect");
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash[0]->GetTransform().Position(), (Vec3{2.5f, 2.5f, 0}));
    // The two runs bracket the moment of removal: the piece is there after 0.7 seconds and gone
    // after 0.8.
    driver_.RunFor(0.7);
    EXPECT_TRUE(piece);  // still on the board until the cloud
    EXPECT_EQ(scene_.visuals.GetPiece(2, 2), piece.Get());
    driver_.RunFor(0.1);
    EXPECT_FALSE(piece);
    auto cloud = RootsNamed("DustCloud");
    ASSERT_EQ(cloud.size(), 1u);
    EXPECT_EQ(cloud[0]->GetTransform().Position(), (Vec3{2.5f, 2.5f, 0}));
    driver_.RunFor(1.05);
    EXPECT_TRUE(RootsNamed("DestroyEffect").empty());
    EXPECT_TRUE(RootsNamed("DustCloud").empty());
}

// Builds its own driver and scene, because the scene takes a second argument here that the fixture
// does not pass.
TEST(PresentationVisualsColours, EveryPieceWearsItsTeamColourOnItsOwnMaterial) {
    engine::HeadlessDriver driver({1080, 1920}, 1.0 / 60, TAFL_SOURCE_DIR "/assets");
    BoardTestScene scene(driver.GetEngine(), true);
    GameManager& gm = *GameManager::instance;
    gm.team_colors = {engine::Color{0.7f, 0.2f, 0.1f, 1}, engine::Color{0.9f, 0.9f, 0.8f, 1}};
    auto board = EmptyBoard(7, 7);
    PutPiece(*board, 1, 1, "Swede", 0);
    PutPiece(*board, 2, 1, "Swede", 1);
    PutPiece(*board, 3, 3, "King", 1);
    PutPiece(*board, 5, 6, "Swede", 0);
    scene.Spawn(board);
    std::set<const engine::Material*> materials;
    for (GameObject* piece : scene.visuals.GetAllPieces()) {
        const Vec3 p = piece->GetTransform().Position();
        // The team is read from the rules model, not from the visual, so the colour is checked
        // against an independent source.
        const int team = scene.bm.GetPieceAt(static_cast<int>(p.x), static_cast<int>(p.y))->team;
        auto* top = piece->GetComponentInChildren<engine::SpriteRenderer>();
        ASSERT_NE(top->SharedMaterial(), nullptr);
        EXPECT_EQ(top->SharedMaterial()->GetColor("_TeamColor"),
                  gm.team_colors[static_cast<size_t>(team)]);
        materials.insert(top->SharedMaterial());
    }
    // The set compares addresses, so four entries mean that even the two pieces of one team do not
    // share a material.
    EXPECT_EQ(materials.size(), 4u);
}

TEST_F(PresentationVisuals, UnknownAnimationMessagesAreLogged) {
    // The capture has to be alive before the call, or the message would be missed.
    engine::LogCapture log;
    scene_.visuals.AnimationAlert("roll_started");
    EXPECT_TRUE(log.Contains("roll_started not a known message"));
}

}  // namespace

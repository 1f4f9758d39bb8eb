/*
 * Builds boards in a headless scene and checks the objects made for them against the model. Spawn
 * installs a board and creates its tiles, pieces, fixtures and frame; the tests then look these up
 * by container name or by square and compare positions, sprites and components. Some fixtures are
 * decided by the rule flags during the build, so the model is read again after Spawn. Tests that
 * build several boards call RemoveBoard between them, so that lookups don't meet objects of an
 * earlier one.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"
#include "engine/core/sprite_renderer.h"
#include "engine/platform/headless/headless_driver.h"
#include "rules/components/square_behaviours.h"
#include "tests/presentation/board_test_scene.h"

namespace {

using engine::GameObject;
using engine::Vec3;

class PresentationCreator : public testing::Test {
  protected:
    engine::Scene& Scene() { return driver_.GetScene(); }
    // Dereferences the result, so the container has to exist in the scene. The containers outlive
    // RemoveBoard, which empties them.
    GameObject& Container(const char* name) { return *Scene().Find(name); }
    // Returns null both when there is no frame and when the frame has no child of that name, so
    // tests can check for absence as well as presence.
    GameObject* Edge(const std::string& name) {
        GameObject* edge = Scene().Find("Board Edge");
        if (!edge)
            return nullptr;
        engine::Transform* t = edge->GetTransform().Find(name);
        return t ? &t->GetGameObject() : nullptr;
    }

    engine::HeadlessDriver driver_{{1080, 1920}, 1.0 / 60, TAFL_SOURCE_DIR "/assets"};
    BoardTestScene scene_{driver_.GetEngine()};
};

TEST_F(PresentationCreator, TilesAreNamedAndPlacedBySquare) {
    scene_.Spawn(EmptyBoard(9, 9));
    // A tile's index is y * width + x, so on a board 9 wide index 9 is the first square of the
    // second row.
    auto tiles = ChildrenOf(Container("Tiles"));
    ASSERT_EQ(tiles.size(), 81u);
    // Row by row from the bottom.
    EXPECT_EQ(tiles[0]->Name(), "0_0");
    EXPECT_EQ(tiles[1]->Name(), "1_0");
    EXPECT_EQ(tiles[9]->Name(), "0_1");
    GameObject* tile = scene_.visuals.GetTile(3, 7);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->Name(), "3_7");
    EXPECT_EQ(tile->GetTransform().Position(), (Vec3{3, 7, 0}));
    // Ties each name to its own position over the whole board, which catches swapped coordinates
    // that squares such as (0, 0) would hide.
    for (GameObject* t : tiles) {
        const Vec3 p = t->GetTransform().Position();
        EXPECT_EQ(t->Name(), std::to_string(static_cast<int>(p.x)) + "_" +
                                 std::to_string(static_cast<int>(p.y)));
    }
}

TEST_F(PresentationCreator, PiecesAndFixturesStandOnTheirSquares) {
    auto board = EmptyBoard(7, 7);
    PutPiece(*board, 2, 5, "Swede", 0);
    PutPiece(*board, 3, 3, "King", 1);
    PutPiece(*board, 6, 0, "Swede", 1);
    PutObject(*board, 1, 4, "Exit");
    scene_.Spawn(board);

    auto pieces = ChildrenOf(Container("Pieces"));
    ASSERT_EQ(pieces.size(), 3u);
    // Built row by row: (6, 0) first.
    EXPECT_EQ(pieces[0]->GetTransform().Position(), (Vec3{6, 0, 0}));
    EXPECT_EQ(pieces[1]->GetTransform().Position(), (Vec3{3, 3, 0}));
    EXPECT_EQ(pieces[2]->GetTransform().Position(), (Vec3{2, 5, 0}));
    EXPECT_EQ(scene_.visuals.GetPiece(3, 3)->Name(), "King");
    // Drawn in row order: the top of the piece on row 5 at -5.
    auto* top = scene_.visuals.GetPiece(2, 5)
                    ->GetTransform()
                    .GetChild(0)
                    ->GetGameObject()
                    .GetComponent<engine::SpriteRenderer>();
    // The order is the negated row, so a piece on a lower row gets a higher order and is drawn
    // over the one behind it.
    EXPECT_EQ(top->sorting_order, -5);

    auto objects = ChildrenOf(Container("Objects"));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->GetTransform().Position(), (Vec3{1, 4, 0}));
    EXPECT_NE(objects[0]->GetComponent<ExitObject>(), nullptr);
}

TEST_F(PresentationCreator, TheFrameHasItsNamedPiecesInPlace) {
    // The 7 x 5 board is there to catch width and height being mixed up, which the square boards
    // can't show.
    struct Case {
        int w, h;
    } cases[] = {{9, 9}, {11, 11}, {7, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        scene_.Spawn(EmptyBoard(c.w, c.h));
        const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
        GameObject* edge = Scene().Find("Board Edge");
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(edge->GetTransform().Position(), Vec3{});
        // One piece for each edge square, four corners and the shadow: 9 x 9 gives 36 + 4 + 1 =
        // 41, and 7 x 5 gives 24 + 4 + 1 = 29.
        EXPECT_EQ(edge->GetTransform().ChildCount(), 2 * c.w + 2 * c.h + 4 + 1);

        // One border sprite and one corner sprite serve all sides by turning and mirroring, so
        // rotation and flips are checked along with the place. The right and top pieces stand at w
        // and h, just past the last square.
        struct Piece {
            std::string name;
            Vec3 at;
            float rotation;
            bool flip_x, flip_y;
        } expected[] = {
            {"left_side_0", {0, 0, 0}, 0, true, false},
            {"left_side_1", {0, 1, 0}, 0, true, false},
            {"right_side_0", {w, 0, 0}, 0, false, false},
            {"right_side_" + std::to_string(c.h - 1), {w, h - 1, 0}, 0, false, false},
            {"top_side_0", {0, h, 0}, 90, false, true},
            {"bottom_side_" + std::to_string(c.w - 1), {w - 1, 0, 0}, -90, false, false},
            {"top_left_corner", {0, h, 0}, 0, true, true},
            {"top_right_corner", {w, h, 0}, 0, false, true},
            {"bottom_left_corner", {0, 0, 0}, 0, true, false},
            {"bottom_right_corner", {w, 0, 0}, 0, false, false},
        };
        for (const Piece& e : expected) {
            GameObject* obj = Edge(e.name);
            ASSERT_NE(obj, nullptr) << e.name;
            EXPECT_EQ(obj->GetTransform().Position(), e.at) << e.name;
            EXPECT_FLOAT_EQ(obj->GetTransform().Rotation(), e.rotation) << e.name;
            auto* r = obj->GetComponent<engine::SpriteRenderer>();
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->flip_x, e.flip_x) << e.name;
            EXPECT_EQ(r->flip_y, e.flip_y) << e.name;
            EXPECT_EQ(r->sorting_layer, "Tiles") << e.name;
            EXPECT_EQ(r->sprite, e.name.find("corner") != std::string::npos
                                     ? scene_.creator.corner
                                     : scene_.creator.border);
        }
        // Sides are numbered from 0, so the height or width itself is the first index that must
        // not exist.
        EXPECT_EQ(Edge("right_side_" + std::to_string(c.h)), nullptr);
        EXPECT_EQ(Edge("top_side_" + std::to_string(c.w)), nullptr);

        GameObject* shadow = Edge("shadow");
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->GetTransform().Position(), scene_.creator.shadow_offset);
        const float s = scene_.creator.shadow_scale;
        // The shadow's scale grows with the board on each axis separately, so a 7 x 5 board gets a
        // shadow of the same proportions.
        EXPECT_EQ(shadow->GetTransform().LocalScale(), (Vec3{s * w, s * h, 0}));
        auto* r = shadow->GetComponent<engine::SpriteRenderer>();
        EXPECT_EQ(r->color, (engine::Color{0, 0, 0, 0.1f}));
        EXPECT_EQ(r->sorting_layer, "Background");
        EXPECT_EQ(r->sorting_order, 1);
        // The frame is looked up by name, so one left over from this size could be found in the
        // next round.
        scene_.creator.RemoveBoard();
    }
}

TEST_F(PresentationCreator, TheThroneFlagDecidesTheCentreSquare) {
    // The centre is size / 2 in whole numbers: 4 for size 9, and 5 for size 10, the upper right of
    // the four middle squares.
    struct Case {
        int size;
        bool throne;
        int cx, cy;
    } cases[] = {{9, true, 4, 4}, {10, true, 5, 5}, {9, false, 4, 4}, {10, false, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.throne ? " with throne" : " without"));
        Tafl::Rules rules;
        rules.kings_throne = c.throne;
        auto board = EmptyBoard(c.size, c.size, "Wood", rules);
        // A map may hold a fixture on the centre; the flag wins.
        PutObject(*board, c.cx, c.cy, "Exit");
        scene_.Spawn(board);
        // Read from the model after Spawn, as the build changes it: the Exit put there above has
        // become a KingsThrone or has gone, depending on the flag. The visual must agree with the
        // model.
        const Tafl::ObjectPtr obj = scene_.bm.GetObjectAt(c.cx, c.cy);
        GameObject* visual = scene_.visuals.GetObject(c.cx, c.cy);
        if (c.throne) {
            ASSERT_NE(obj, nullptr);
            EXPECT_EQ(obj->type, "KingsThrone");
            EXPECT_TRUE(obj->can_capture);
            ASSERT_NE(visual, nullptr);
            EXPECT_NE(visual->GetComponent<KingsThroneObject>(), nullptr);
        } else {
            EXPECT_EQ(obj, nullptr);
            EXPECT_EQ(visual, nullptr);
        }
        // The board holds no other fixture, so the count also shows that no visual was left behind
        // for the replaced Exit.
        EXPECT_EQ(Container("Objects").GetTransform().ChildCount(), c.throne ? 1 : 0);
        scene_.creator.RemoveBoard();
    }
}

TEST_F(PresentationCreator, CornerExitsShareOneRecordOrAreCleared) {
    for (bool exits : {true, false}) {
        Tafl::Rules rules;
        rules.corner_exit = exits;
        auto board = EmptyBoard(11, 9, "Ice", rules);
        PutObject(*board, 10, 8, "KingsThrone");  // a map's own fixture on a corner
        scene_.Spawn(board);
        const Tafl::ObjectPtr first = scene_.bm.GetObjectAt(0, 0);
        for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {0, 8}, {10, 8}}) {
            // Equal to the first corner means one shared record, though each corner still gets a
            // visual of its own. With the flag off, first is null and the same line shows that the
            // four corners were cleared, the map's throne included.
            EXPECT_EQ(scene_.bm.GetObjectAt(x, y), first);
            EXPECT_EQ(scene_.visuals.GetObject(x, y) != nullptr, exits);
        }
        if (exits) {
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->type, "Exit");
            EXPECT_TRUE(first->can_capture);
        } else {
            EXPECT_EQ(first, nullptr);
        }
        scene_.creator.RemoveBoard();
    }
}

// The look of each tile tells its theme: every theme has sprites of its own.
std::string ThemeOf(const GameObject& tile) {
    // Expects a tile with a renderer and a sprite. The sprite's name is in lower case, so the
    // theme Grass reads as grass.
    return tile.GetComponent<engine::SpriteRenderer>()->sprite->name;
}

TEST_F(PresentationCreator, ARandomThemeIsOneThemeForTheWholeBoard) {
    scene_.creator.theme_list = "Grass\nWood\n";
    std::set<std::string> seen;
    // Fixed seeds make the draws repeatable, and twelve of them give both themes in the list a
    // chance to come up.
    for (int seed = 1; seed <= 12; ++seed) {
        engine::Random::Shared().Seed(seed);
        auto board = EmptyBoard(5, 5, "Grass");
        // The first tile's type decides for the whole board, so Random here overrides the Grass of
        // the other tiles.
        board->tiles[0]->type = "Random";
        board->tiles[7]->type = "Ice";  // other squares' types are not read
        scene_.Spawn(board);
        driver_.Step();  // tiles pick their checker look when they start
        std::set<std::string> themes;
        for (GameObject* tile : ChildrenOf(Container("Tiles")))
            themes.insert(ThemeOf(*tile));
        ASSERT_EQ(themes.size(), 1u) << "seed " << seed;
        seen.insert(*themes.begin());
        scene_.creator.RemoveBoard();
    }
    // An exact match: both listed themes were drawn at least once, and the Ice on tile 7 never
    // showed.
    EXPECT_EQ(seen, (std::set<std::string>{"grass", "wood"}));
}

TEST_F(PresentationCreator, FindThemesSplitsAtLineFeedsOnly) {
    scene_.creator.theme_list = "Grass\n\nWood\r\nIce";
    // Empty lines are dropped, but a carriage return stays in the name, so a list with Windows
    // line ends gives "Wood\r", which differs from "Wood".
    EXPECT_EQ(scene_.creator.FindThemes(), (std::vector<std::string>{"Grass", "Wood\r", "Ice"}));
}

TEST_F(PresentationCreator, RemoveBoardLeavesNothingBehind) {
    // Both flags are on so that the Objects container has a throne and corner exits to lose, along
    // with the pieces and tiles.
    auto board = EmptyBoard(9, 9, "Meadow", Tafl::Rules{.kings_throne = true, .corner_exit = true});
    PutPiece(*board, 4, 4, "King", 1);
    PutPiece(*board, 0, 4, "Swede", 0);
    scene_.Spawn(board);
    ASSERT_GT(Container("Pieces").GetTransform().ChildCount(), 0);
    const size_t before = Scene().ObjectCount();
    scene_.creator.RemoveBoard();
    for (const char* name : {"Tiles", "Pieces", "Objects"}) {
        EXPECT_EQ(Container(name).GetTransform().ChildCount(), 0) << name;
    }
    EXPECT_EQ(Scene().Find("Board Edge"), nullptr);
    EXPECT_LT(Scene().ObjectCount(), before);
    // A second call must do no harm when the board is already gone, so callers needn't track
    // whether one is built.
    scene_.creator.RemoveBoard();  // nothing more to do
    EXPECT_EQ(Container("Tiles").GetTransform().ChildCount(), 0);
    // Runs a frame on the emptied scene, so an update that still relied on the removed objects
    // would have a chance to fail here.
    driver_.Step();
}

}  // namespace

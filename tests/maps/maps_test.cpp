/*
 * Checks the catalogue of maps: which boards it loads from maps/list.txt, how it draws their
 * previews, and what it hands out by name. The fixture gives each test a folder of its own, into
 * which the test writes boards as JSON; Catalogue() then writes the list, adds the component with
 * solid coloured icons and steps the headless driver once, which loads everything. Map files must
 * therefore be written before that call. Tests then read single preview pixels, whose colour tells
 * which icon covers a square. The last test loads the shipped assets instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "boards/components/maps.h"
#include "boards/serialize.h"
#include "engine/core/log.h"
#include "engine/gfx/texture.h"
#include "engine/platform/headless/headless_driver.h"
#include "rules/board_rules.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;

// One solid colour per picture, so a preview pixel tells which picture covers it.
const Color kAttacker{1, 0, 0, 1};
const Color kDefender{0, 1, 0, 1};
const Color kKing{0, 0, 1, 1};
const Color kExit{1, 1, 0, 1};
const Color kBlank{1, 0, 1, 1};

// A single colour looks the same however the icon is scaled to a square, so previews can be
// compared exactly.
std::shared_ptr<engine::Texture> Solid(Color c) {
    auto t = std::make_shared<engine::Texture>(8, 8);
    t->Fill(c);
    t->Apply();
    return t;
}

// BoardRules serves only to lay out a default board; the board it made is returned under the name
// that the catalogue will list.
Tafl::BoardPtr MakeBoard(const std::string& name, int w, int h) {
    BoardRules model;
    model.DefaultBoard(w, h, "Grass");
    model.board->name = name;
    return model.board;
}

// Tiles are stored row by row from the bottom: on a board 7 wide, (3, 3) is tile 3 + 3 * 7 = 24.
// The square must lie on the board, and a piece already there is replaced.
void Put(Tafl::Board& b, int x, int y, const char* type, int team) {
    auto p = std::make_shared<Tafl::Piece>();
    p->type = type;
    p->team = team;
    b.tiles[static_cast<size_t>(x + y * b.width)]->piece = p;
}

// The object sits beside the piece in the tile, so one square can hold both, as an exit with a
// defender on it does.
void Fix(Tafl::Board& b, int x, int y, const char* type) {
    auto o = std::make_shared<Tafl::Object>();
    o->type = type;
    o->can_capture = true;
    b.tiles[static_cast<size_t>(x + y * b.width)]->obj = o;
}

class MapsCatalogue : public testing::Test {
  protected:
    MapsCatalogue() {
        // Named after the running test, so tests run side by side do not share files.
        dir_ =
            fs::path(testing::TempDir()) /
            ("maps_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run that broke off may have left. The maps folder has to exist
        // before the first WriteMap, since a file stream does not create folders.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "maps");
        driver_ = std::make_unique<engine::HeadlessDriver>(engine::Vec2i{1080, 1920}, 1.0 / 60,
                                                           dir_.string());
    }
    ~MapsCatalogue() override { fs::remove_all(dir_); }

    void WriteMap(const std::string& file, const Tafl::Board& board) {
        WriteText("maps/" + file, Serialize::BoardToJson(board));
    }
    void WriteText(const std::string& file, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the catalogue reads it. Binary mode keeps the line ends exactly as the test gives them.
        std::ofstream(dir_ / file, std::ios::binary) << text;
    }

    // A catalogue with the solid test icons, started by one frame.
    Maps& Catalogue(const std::string& list, int preview_res = 512) {
        WriteText("maps/list.txt", list);
        Maps& maps = driver_->GetScene().CreateObject("Maps").AddComponent<Maps>();
        maps.preview_res = preview_res;
        maps.attacker_icon = Solid(kAttacker);
        maps.defender_icon = Solid(kDefender);
        maps.king_icon = Solid(kKing);
        maps.exit_icon = Solid(kExit);
        maps.blank_icon = Solid(kBlank);
        // The icons and the preview size have to be set before this step, because the previews are
        // drawn during it.
        driver_->Step();
        return maps;
    }

    fs::path dir_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
};

TEST_F(MapsCatalogue, ListsTheBoardsOwnNamesInListOrder) {
    WriteMap("a.json", *MakeBoard("Alpha", 7, 7));
    WriteMap("b.json", *MakeBoard("Bravo", 9, 9));
    // The empty line between the names is passed over without adding an entry, and the order is
    // the list's, not the alphabet's.
    Maps& maps = Catalogue("b.json\n\na.json\n");
    EXPECT_EQ(maps.GetMapNames(), (std::vector<std::string>{"Bravo", "Alpha"}));
    ASSERT_EQ(maps.GetMaps().size(), 2u);
    EXPECT_EQ(maps.GetMaps()[0]->width, 9);
    ASSERT_EQ(maps.previews.size(), 2u);
}

TEST_F(MapsCatalogue, SkipsListLinesItCannotUseAndSaysWhy) {
    WriteMap("good.json", *MakeBoard("Good", 7, 7));
    WriteText("maps/broken.json", "{\"name\": \"Broken\", \"width\": ");
    // 5 x 7 is not square, and previews have one block size for both axes.
    WriteMap("tall.json", *MakeBoard("Tall", 5, 7));
    // With the 16 texel previews asked for below, 20 squares would get 16 / 20 = 0 texels each,
    // while the 7 of "Good" get 2.
    WriteMap("wide.json", *MakeBoard("Wide", 20, 20));
    // Has to exist before Catalogue(), which is where the messages are logged.
    engine::LogCapture log;
    // A carriage return stays part of the name: "good.json\r" names no file.
    Maps& maps =
        Catalogue("missing.json\ngood.json\nbroken.json\ntall.json\nwide.json\ngood.json\r\n", 16);
    EXPECT_EQ(maps.GetMapNames(), (std::vector<std::string>{"Good"}));
    // A line that is left out adds neither a map nor a preview, so both lists keep the same
    // length.
    EXPECT_EQ(maps.previews.size(), maps.GetMaps().size());
    EXPECT_TRUE(log.Contains("Map missing.json skipped"));
    EXPECT_TRUE(log.Contains("Map broken.json skipped"));
    EXPECT_TRUE(log.Contains("Map tall.json refused"));
    EXPECT_TRUE(log.Contains("Map wide.json refused"));
    EXPECT_TRUE(log.Contains("Map good.json\r skipped"));
}

TEST_F(MapsCatalogue, PreviewSquaresFollowTheWidth) {
    struct Case {
        // The block is 512 / size rounded down and the margin half of what is left, rounded down
        // too. For 11 squares: 46 texels each, 506 in all, 6 left, margin 3. For 7: 73 each, 511
        // in all, and the one texel left over falls on the far side, so the margin is 0.
        int size, block, margin;
    } cases[] = {{11, 46, 3}, {9, 56, 4}, {7, 73, 0}, {13, 39, 2}};
    std::string list;
    for (const Case& c : cases) {
        WriteMap(std::to_string(c.size) + ".json",
                 *MakeBoard("M" + std::to_string(c.size), c.size, c.size));
        list += std::to_string(c.size) + ".json\n";
    }
    Maps& maps = Catalogue(list);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        auto preview = maps.GetPreview("M" + std::to_string(c.size));
        ASSERT_NE(preview, nullptr);
        ASSERT_EQ(preview->Size(), (engine::Vec2i{512, 512}));
        const int first = c.margin, last = c.margin + c.size * c.block - 1;
        // Square (0, 0) covers first .. first + block - 1 on both axes, the last square ends at
        // `last`, and everything outside stays fully transparent.
        EXPECT_EQ(preview->GetPixel(first, first), kBlank);
        EXPECT_EQ(preview->GetPixel(first + c.block - 1, first + c.block - 1), kBlank);
        EXPECT_EQ(preview->GetPixel(last, last), kBlank);
        for (int i = 0; i < 512; ++i) {
            // The lines of texels just outside the board on all four sides. With 7 squares the
            // near one would be -1, off the picture, and is passed over.
            for (int edge : {first - 1, last + 1}) {
                if (edge < 0 || edge >= 512)
                    continue;
                EXPECT_EQ(preview->GetPixel(edge, i), Color::Clear()) << edge << "," << i;
                EXPECT_EQ(preview->GetPixel(i, edge), Color::Clear()) << i << "," << edge;
            }
        }
    }
}

TEST_F(MapsCatalogue, EachSquareShowsWhatStandsOnIt) {
    auto board = MakeBoard("Pictures", 8, 8);
    Put(*board, 0, 0, "Swede", 0);  // bottom-left of the board, bottom-left of the picture
    Put(*board, 7, 0, "Swede", 1);
    Put(*board, 3, 3, "King", 0);  // a King whatever his team
    Fix(*board, 4, 4, "KingsThrone");
    Fix(*board, 0, 7, "Exit");
    Fix(*board, 7, 7, "Exit");
    Put(*board, 7, 7, "Swede", 1);  // a defender on an exit
    Put(*board, 5, 1, "Swede", 2);  // any team but 0 is drawn as a defender
    WriteMap("p.json", *board);
    Maps& maps = Catalogue("p.json\n");
    auto preview = maps.GetPreview("Pictures");
    ASSERT_NE(preview, nullptr);
    const int block = 512 / 8;
    // 8 divides 512 evenly, so blocks are 64 texels with no margin to add; the centre of (3, 3) is
    // texel (224, 224).
    auto centre = [&](int x, int y) {
        return preview->GetPixel(x * block + block / 2, y * block + block / 2);
    };
    EXPECT_EQ(preview->GetPixel(0, 0), kAttacker);
    EXPECT_EQ(centre(0, 0), kAttacker);
    EXPECT_EQ(centre(7, 0), kDefender);
    EXPECT_EQ(centre(3, 3), kKing);
    // A throne with nobody on it has no picture of its own and looks like an empty square.
    EXPECT_EQ(centre(4, 4), kBlank);
    EXPECT_EQ(centre(0, 7), kExit);
    // The corner texel shows that the icon fills its square to the edge, and that y = 7 is at the
    // top of the picture.
    EXPECT_EQ(preview->GetPixel(0, 511), kExit);
    EXPECT_EQ(centre(7, 7), kDefender);
    EXPECT_EQ(centre(5, 1), kDefender);
    EXPECT_EQ(centre(1, 0), kBlank);
}

TEST_F(MapsCatalogue, APreviewForRulesDrawsTheCornerExitsTheFlagsLayOut) {
    // "Full" has exits on every corner, as its rules say; "Part" on two corners only. Both
    // have the King on the throne and an attacker on the corner (6, 0).
    std::string list;
    for (const char* name : {"Full", "Part"}) {
        auto board = MakeBoard(name, 7, 7);
        Fix(*board, 0, 0, "Exit");
        Fix(*board, 6, 6, "Exit");
        if (std::string(name) == "Full") {
            Fix(*board, 0, 6, "Exit");
            Fix(*board, 6, 0, "Exit");
        }
        Put(*board, 6, 0, "Swede", 0);
        Put(*board, 3, 3, "King", 1);
        Fix(*board, 3, 3, "KingsThrone");
        board->rules.corner_exit = true;
        board->rules.kings_throne = true;
        WriteMap(std::string(name) + ".json", *board);
        list += std::string(name) + ".json\n";
    }
    Maps& maps = Catalogue(list);
    // 73 texels; the margin for 7 squares is 0, so the centres need none added.
    const int block = 512 / 7;
    const auto centre = [&](const engine::Texture& t, int x, int y) {
        return t.GetPixel(x * block + block / 2, y * block + block / 2);
    };
    const struct {
        const char* map;
        bool corner_exit;
        bool kings_throne;
        Color corners;  // (0, 0), (0, 6), (6, 6)
        // Whether the very texture drawn at loading is handed back, as happens when the rules
        // asked for would change nothing in the picture.
        bool own_preview;
    } cases[] = {
        {"Full", true, true, kExit, true},
        {"Full", true, false, kExit, true},  // the King hides the throne
        {"Full", false, true, kBlank, false},
        {"Full", false, false, kBlank, false},
        {"Part", true, true, kExit, false},  // the missing corner exit is drawn
        {"Part", false, true, kBlank, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.map) + " exits " + std::to_string(c.corner_exit) + " throne " +
                     std::to_string(c.kings_throne));
        // Starts from the map's own rules, so that only the two flags differ from what the map was
        // saved with.
        Tafl::Rules rules = maps.GetMap(c.map)->rules;
        rules.corner_exit = c.corner_exit;
        rules.kings_throne = c.kings_throne;
        const auto preview = maps.GetPreview(c.map, rules);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(centre(*preview, 0, 0), c.corners);
        EXPECT_EQ(centre(*preview, 0, 6), c.corners);
        EXPECT_EQ(centre(*preview, 6, 6), c.corners);
        EXPECT_EQ(centre(*preview, 6, 0), kAttacker) << "a piece covers its corner";
        EXPECT_EQ(centre(*preview, 3, 3), kKing);
        EXPECT_EQ(centre(*preview, 1, 1), kBlank);
        // Compares pointers, not pixels: a picture that looks the same but was drawn again would
        // not count as the map's own.
        EXPECT_EQ(preview == maps.GetPreview(c.map), c.own_preview);
        EXPECT_EQ(maps.GetPreview(c.map, rules), preview) << "drawn once";
    }
    // The masters and their own previews stay as the map texts have them.
    EXPECT_EQ(centre(*maps.GetPreview("Part"), 0, 6), kBlank);
    // Tile 42 is 0 + 6 * 7, the corner (0, 6) that "Part" lacks; the exit drawn for the rules must
    // not have been added to the stored board.
    EXPECT_EQ(maps.GetMaps()[1]->tiles[42]->obj, nullptr);
    EXPECT_EQ(maps.GetPreview("Nothing", Tafl::Rules{}), nullptr);
}

TEST_F(MapsCatalogue, GetMapHandsOutIndependentCopies) {
    auto board = MakeBoard("Copy", 7, 7);
    Put(*board, 3, 3, "King", 1);
    WriteMap("c.json", *board);
    Maps& maps = Catalogue("c.json\n");
    Tafl::BoardPtr a = maps.GetMap("Copy");
    Tafl::BoardPtr b = maps.GetMap("Copy");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // Tile 24 is the King's square (3, 3). Different boards are not enough: their pieces must be
    // separate too, or a move in one game would show in the other.
    EXPECT_NE(a->tiles[24]->piece, b->tiles[24]->piece);
    a->tiles[24]->piece->team = 0;
    a->rules.shield_wall = true;
    EXPECT_EQ(b->tiles[24]->piece->team, 1);
    // The stored board is checked as well, since later copies are made from it.
    EXPECT_EQ(maps.GetMaps()[0]->tiles[24]->piece->team, 1);
    EXPECT_FALSE(maps.GetMaps()[0]->rules.shield_wall);
    // Names are matched with their case, and an unknown one gives null.
    EXPECT_EQ(maps.GetMap("copy"), nullptr);
    EXPECT_EQ(maps.GetPreview("Nothing"), nullptr);
}

TEST_F(MapsCatalogue, DuplicateNamesGiveTheFirstMapAndTheLastPreview) {
    auto small = MakeBoard("Twin", 7, 7);
    auto big = MakeBoard("Twin", 9, 9);
    WriteMap("s.json", *small);
    WriteMap("b.json", *big);
    Maps& maps = Catalogue("s.json\nb.json\n");
    EXPECT_EQ(maps.GetMap("Twin")->width, 7);
    // Both maps stay in the lists, in list order, so the preview found by name is the second entry
    // while the board above is the first.
    EXPECT_EQ(maps.GetPreview("Twin"), maps.previews[1]);
}

TEST_F(MapsCatalogue, ASecondCatalogueRemovesItself) {
    WriteMap("a.json", *MakeBoard("Alpha", 7, 7));
    Maps& first = Catalogue("a.json\n");
    // This reference tests false once its object is gone, which is how the removal is seen without
    // touching a dead object.
    engine::Ref<engine::GameObject> second = driver_->GetScene().CreateObject("Maps 2");
    second->AddComponent<Maps>();
    driver_->Step();
    EXPECT_FALSE(second);
    // The first catalogue must remain the shared instance after the second has gone.
    EXPECT_EQ(Maps::instance.Get(), &first);
}

TEST(MapsBuiltIn, EveryShippedMapLoadsWithAPreview) {
    // Reads the shipped assets folder. No icons or preview size are set here, so the component has
    // to manage with its own.
    engine::HeadlessDriver driver({1080, 1920}, 1.0 / 60, TAFL_SOURCE_DIR "/assets");
    // Captured from before the step, so that a wrong count below prints the reasons logged for
    // maps left out.
    engine::LogCapture log;
    Maps& maps = driver.GetScene().CreateObject("Maps").AddComponent<Maps>();
    driver.Step();
    EXPECT_EQ(maps.GetMapNames().size(), 9u) << testing::PrintToString(log.Lines());
    EXPECT_EQ(maps.previews.size(), maps.GetMaps().size());
    for (const auto& name : maps.GetMapNames()) {
        ASSERT_NE(maps.GetPreview(name), nullptr) << name;
        EXPECT_EQ(maps.GetPreview(name)->Width(), 512);
    }
    EXPECT_NE(maps.GetMap("Copenhagen"), nullptr);
}

}  // namespace

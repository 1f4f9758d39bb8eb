/*
 * Checks how boards are turned into a compact byte form and back, and how both that form and JSON
 * are saved to and loaded from files. The bytes are width and height, then three codes for each
 * square: tile, piece and object. Name and rules have no place in them, so they come back as
 * defaults. The tests without a fixture work on bytes in memory, covering single codes, boards too
 * large to write and damaged input; the ones on BoardsFiles use a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "boards/board_format_error.h"
#include "boards/serialize.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;
namespace fs = std::filesystem;

namespace {

// Gives the message of the error that reading raises, or an empty string when the bytes are
// accepted. Catching the common base spares each case from naming its exception type.
std::string ErrorOf(const std::vector<uint8_t>& bytes) {
    try {
        Serialize::BytesToBoard(bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The test's name is part of the folder's name, so two tests running at the same time do not share
// files.
class TempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tafl_boards_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    // One test counts the entries in its folder, so files left from an earlier run would make it
    // fail.
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

using BoardsFiles = TempDir;

}  // namespace

TEST(BoardsBinary, TheEightByteExample) {
    auto board = std::make_shared<Board>();
    board->width = 2;
    board->height = 1;
    board->name = "ignored";
    // Name, rules and the two can_capture flags set to false differ from what reading gives back,
    // so the checks below show that the bytes do not carry them.
    board->rules.enclosure = true;
    auto grass = std::make_shared<Tile>(Tile{"Grass", 0, 0, nullptr, nullptr});
    grass->piece = std::make_shared<Piece>(Piece{"Swede", 0, false});
    auto wood = std::make_shared<Tile>(Tile{"Wood", 1, 0, nullptr, nullptr});
    wood->piece = std::make_shared<Piece>(Piece{"King", 1, true});
    wood->obj = std::make_shared<Object>(Object{"Exit", false});
    board->tiles = {grass, wood};

    const std::vector<uint8_t> bytes = Serialize::BoardToBytes(*board);
    // After the size 2 x 1 come Grass 1, Swede of team 0 as 1 and no object 0; then Wood 2, King 2
    // plus 128 for team 1, making 130, and Exit 1.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{2, 1, 1, 1, 0, 2, 130, 1}));

    const BoardPtr back = Serialize::BytesToBoard(bytes);
    EXPECT_EQ(back->name, "");
    EXPECT_EQ(back->rules, Rules{});
    EXPECT_EQ(back->tiles[0]->type, "Grass");
    EXPECT_EQ(back->tiles[0]->piece->type, "Swede");
    EXPECT_EQ(back->tiles[0]->piece->team, 0);
    EXPECT_TRUE(back->tiles[0]->piece->can_capture);
    EXPECT_EQ(back->tiles[0]->obj, nullptr);
    EXPECT_EQ(back->tiles[1]->type, "Wood");
    EXPECT_EQ(back->tiles[1]->x, 1);
    EXPECT_EQ(back->tiles[1]->piece->type, "King");
    EXPECT_EQ(back->tiles[1]->piece->team, 1);
    EXPECT_TRUE(back->tiles[1]->obj->can_capture);
    EXPECT_EQ(Serialize::BoardToBytes(*back), bytes) << "binary round trip";
}

TEST(BoardsBinary, CodesAndTheirErrors) {
    // 128 is the mark of team 1 with no kind of piece under it, so it means an empty square just
    // as 0 would.
    EXPECT_EQ(Serialize::ToPiece(128), nullptr);
    EXPECT_EQ(Serialize::ToPiece(129)->team, 1);
    EXPECT_EQ(Serialize::ToTile(0), nullptr);
    EXPECT_EQ(Serialize::ToObject(2)->type, "KingsThrone");
    EXPECT_EQ(Serialize::ToCode(TilePtr()), 0);
    // A single piece's code keeps just whether its team is odd: 2 gives the plain 1, 3 gives 1 +
    // 128 = 129, and -1 counts as odd, so a King gives 130. BoardToBytes refuses such teams before
    // this folding can lose them.
    EXPECT_EQ(Serialize::ToCode(std::make_shared<Piece>(Piece{"Swede", 2, true})), 1);
    EXPECT_EQ(Serialize::ToCode(std::make_shared<Piece>(Piece{"Swede", 3, true})), 129);
    EXPECT_EQ(Serialize::ToCode(std::make_shared<Piece>(Piece{"King", -1, true})), 130);

    struct Case {
        std::function<void()> call;
        std::string message;
    };
    // Messages name the full code, team mark included: 131 is 128 + 3. A default Piece has an
    // empty type, hence the two spaces in its message.
    const Case cases[] = {
        {[] { Serialize::ToPiece(131); }, "Code: 131 does not have a Tafl.Piece mapping"},
        {[] { Serialize::ToTile(5); }, "Code: 5 does not have a Tafl.Tile mapping"},
        {[] { Serialize::ToObject(3); }, "Code: 3 does not have a Tafl.Object mapping"},
        {[] {
             Serialize::ToCode(std::make_shared<Tile>(Tile{"Random", 0, 0, {}, {}}));
         },
         "Tile type: Random does not have a code mapping"},
        {[] { Serialize::ToCode(std::make_shared<Piece>()); },
         "Piece type:  does not have a code mapping"},
        {[] {
             Serialize::ToCode(std::make_shared<Object>(Object{"Well", true}));
         },
         "Object type: Well does not have a code mapping"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Without this, a call that raises nothing would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(BoardsBinary, RefusesBoardsItsBytesCannotHold) {
    const auto wide = [](int w) { return DiagramBoard({std::string(size_t(w), '.')}); };
    const auto tall = [](int h) { return DiagramBoard(std::vector<std::string>(size_t(h), "t")); };
    const auto teams = [](int first, int second) {
        BoardPtr board = DiagramBoard({"tT."});
        board->tiles[0]->piece->team = first;
        board->tiles[1]->piece->team = second;
        return board;
    };
    struct Case {
        const char* name;
        BoardPtr board;
        std::string error;  // empty: written and read back alike
    };
    // A side has one byte. 256 would wrap to 0 and 257 to 1, a size that looks valid, so both are
    // tried beside the largest that fits. Likewise team 2 would quietly turn into team 0. The last
    // case shows that problems on several squares are reported together.
    const Case cases[] = {
        {"255 wide", wide(255), ""},
        {"256 wide", wide(256), "width 256 does not fit the binary form (1 to 255)"},
        {"257 wide", wide(257), "width 257 does not fit the binary form (1 to 255)"},
        {"255 tall", tall(255), ""},
        {"256 tall", tall(256), "height 256 does not fit the binary form (1 to 255)"},
        {"257 tall", tall(257), "height 257 does not fit the binary form (1 to 255)"},
        {"teams 0 and 1", teams(0, 1), ""},
        {"team 2", teams(2, 1), "square (0, 0): team 2 does not fit the binary form (0 or 1)"},
        {"team 3", teams(0, 3), "square (1, 0): team 3 does not fit the binary form (0 or 1)"},
        {"teams 2 and -1", teams(2, -1),
         "square (0, 0): team 2 does not fit the binary form (0 or 1); "
         "square (1, 0): team -1 does not fit the binary form (0 or 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const std::vector<uint8_t> bytes = Serialize::BoardToBytes(*c.board);
            // Reached when writing succeeded, so a case that expects an error fails here.
            EXPECT_EQ(c.error, "") << "written";
            const BoardPtr back = Serialize::BytesToBoard(bytes);
            EXPECT_EQ(back->width, c.board->width);
            EXPECT_EQ(back->height, c.board->height);
            for (size_t i = 0; i < back->tiles.size(); ++i) {
                const PiecePtr& piece = c.board->tiles[i]->piece;
                // -9 stands for a square without a piece. No team in these cases has that number,
                // so a piece lost or gained on the way is noticed.
                EXPECT_EQ(back->tiles[i]->piece ? back->tiles[i]->piece->team : -9,
                          piece ? piece->team : -9)
                    << "square " << i;
            }
        } catch (const BoardFormatError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    // Two sides out of range at once are both named.
    auto both = DiagramBoard(std::vector<std::string>(256, std::string(256, '.')));
    try {
        Serialize::BoardToBytes(*both);
        ADD_FAILURE() << "a 256 x 256 board was written";
    } catch (const BoardFormatError& e) {
        // Problems() keeps the faults apart, so the count shows that checking went on after the
        // width was found too large.
        EXPECT_EQ(e.Problems().size(), 2u) << e.what();
    }
}

TEST(BoardsBinary, RefusesDamagedFiles) {
    // A 1 x 1 board takes exactly 2 + 3 = 5 bytes. This input stops one short, and the next has
    // one too many.
    EXPECT_NE(ErrorOf({1, 1, 1, 0}).find("file ends before the last square"), std::string::npos);
    EXPECT_NE(ErrorOf({1, 1, 1, 0, 0, 9}).find("longer than its header"), std::string::npos);
    EXPECT_NE(ErrorOf({1}).find("too short for a board header"), std::string::npos);
    EXPECT_NE(ErrorOf({}).find("too short"), std::string::npos);
    EXPECT_NE(ErrorOf({0, 5}).find("at least 1"), std::string::npos);
    // ToTile answers 0 with no tile, but a board needs a tile on each square, so the reader must
    // refuse it. Code 0 for a piece or an object is fine.
    EXPECT_NE(ErrorOf({1, 1, 0, 0, 0}).find("tile code 0"), std::string::npos);
    EXPECT_EQ(ErrorOf({1, 1, 5, 0, 0}), "Code: 5 does not have a Tafl.Tile mapping");
    EXPECT_EQ(ErrorOf({1, 1, 1, 131, 0}), "Code: 131 does not have a Tafl.Piece mapping");
    // The smallest complete board: one Grass square with nothing on it. It shows that the refusals
    // above come from the damage and not from the size.
    EXPECT_EQ(ErrorOf({1, 1, 1, 0, 0}), "");
}

TEST_F(BoardsFiles, SaveAndLoadBothForms) {
    Rules rules;
    rules.kings_throne = true;
    auto board = DiagramBoard({"t.x", "TKh", "..t"}, rules);
    board->name = "Little";
    for (bool binary : {false, true}) {
        const std::string path = Path(binary ? "b.bin" : "b.json");
        Serialize::SaveBoard(path, *board, binary);
        const BoardPtr back = Serialize::LoadBoard(path, binary);
        ASSERT_NE(back, nullptr);
        // Index 4 is the middle of the nine squares, whichever row is stored first.
        EXPECT_EQ(back->tiles[4]->piece->type, "King");
        EXPECT_EQ(back->name, binary ? "" : "Little");
        EXPECT_EQ(back->rules.kings_throne, !binary);
    }
    // Two bytes of size and three for each of the nine squares, 29 in all.
    EXPECT_EQ(fs::file_size(Path("b.bin")), 2u + 3 * 9);
}

TEST_F(BoardsFiles, AFailedWriteLeavesTheOldFile) {
    auto board = DiagramBoard({"tK"});
    const std::string path = Path("keep.bin");
    Serialize::SaveBoard(path, *board, true);
    const auto before = fs::file_size(path);
    // The first save has to succeed so that there is an old file to lose; this change then makes
    // the second one throw.
    board->tiles[0]->type = "Random";  // has no binary code
    EXPECT_THROW(Serialize::SaveBoard(path, *board, true), std::invalid_argument);
    EXPECT_EQ(fs::file_size(path), before);
    // Counts the folder's entries: keep.bin must be the single one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "no temporary file left behind";
}

TEST_F(BoardsFiles, MissingFileIsNoneWithALogLine) {
    std::vector<std::string> lines;
    const std::string path = Path("nothing.json");
    // A missing file is an ordinary answer, a null board and one line to the given log function,
    // not an exception.
    EXPECT_EQ(Serialize::LoadBoard(path, false, [&](const std::string& l) { lines.push_back(l); }),
              nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"File " + path + " does not exist"});
}

TEST_F(BoardsFiles, TextFilesMayStartWithAByteOrderMark) {
    const std::string path = Path("bom.json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadBoard opens it. A named stream would need closing first.
    std::ofstream(path) << "\xEF\xBB\xBF" << Serialize::BoardToJson(*DiagramBoard({"tK"}));
    EXPECT_NE(Serialize::LoadBoard(path, false), nullptr);
}

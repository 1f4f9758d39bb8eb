/*
 * Runs the tafl-board command-line tool as a separate process and judges it by its exit status,
 * its standard output and its standard error. Each test gets an empty folder from the fixture,
 * writes any input files there, and lets later commands read what earlier ones wrote. Many checks
 * compare two runs with each other, such as a map given by name and by file, instead of spelling
 * out the whole output. Squares appear as x,y counted from 0 at the bottom left, or as a letter
 * and a row counted from 1, so 3,4 and d5 are the same square.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/tools/tafl_board_fixture.h"

namespace fs = std::filesystem;

namespace {

using Result = tafl_test::ToolResult;

class TaflBoard : public tafl_test::TaflBoardRun {
  protected:
    TaflBoard() : TaflBoardRun("tafl_board") {}

    // The path goes into a shell command unquoted, so a wildcard such as *.json is expanded by the
    // shell before the tool sees it.
    static std::string Map(const std::string& name) {
        return std::string(TAFL_SOURCE_DIR) + "/assets/maps/" + name;
    }
    // Replaces any earlier content. The temporary stream closes at the end of the statement, so
    // the bytes are in the file before a later Run starts the tool.
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
};

int Lines(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

TEST_F(TaflBoard, CheckPassesOnEveryBuiltInMap) {
    const Result r = Run("check " + Map("*.json"));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(TaflBoard, CheckRefusesDamagedFilesWithOneLineEach) {
    ASSERT_EQ(Run("convert " + Map("brandubh.json") + " " + Path("b.bin")).status, 0);
    // A 7 x 7 board takes 2 + 3 * 49 = 149 bytes in the binary form; 20 bytes end after the sixth
    // square.
    Write("truncated.bin", Read(Path("b.bin")).substr(0, 20));
    Write("missing_tile.json",
          R"({"name":"x","width":2,"height":1,"tiles":[{"type":"Grass","x":0,"y":0}]})");
    Write("not_a_board.txt", "Dear map maker,\nthis is a letter.\n");
    Write("empty.bin", "");
    for (const char* name :
         {"truncated.bin", "missing_tile.json", "not_a_board.txt", "empty.bin"}) {
        const Result r = Run("check " + Path(name));
        // Exactly 1, not just non-zero: a crashed tool ends with some other status.
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(Lines(r.out), 1) << name << ": " << r.out;
        // rfind with position 0 can match only at the very start, so this checks that the line
        // opens with the file's name as it was given.
        EXPECT_EQ(r.out.rfind(Path(name) + ": ", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "") << name;
    }
    const Result all = Run("check " + Path("b.bin") + " " + Path("truncated.bin"));
    EXPECT_EQ(all.status, 1);
    EXPECT_EQ(Lines(all.out), 1) << "the sound file reports nothing";
}

TEST_F(TaflBoard, ConvertRoundTripsBothWays) {
    ASSERT_EQ(Run("convert " + Map("tablut.json") + " " + Path("t.bin")).status, 0);
    ASSERT_EQ(Run("convert " + Path("t.bin") + " " + Path("t.json")).status, 0);
    ASSERT_EQ(Run("convert " + Path("t.json") + " " + Path("t2.bin")).status, 0);
    EXPECT_EQ(Read(Path("t.bin")), Read(Path("t2.bin")));
    // Two bytes of size, then three for each of the 9 x 9 squares: 245 bytes.
    EXPECT_EQ(Read(Path("t.bin")).size(), 2u + 3 * 81);
    // The binary form keeps no name or rules.
    EXPECT_NE(Read(Path("t.json")).find(R"("name":"")"), std::string::npos);

    // Fetlar has a tile type without a binary code, so the conversion must fail as a whole and
    // leave no output file behind.
    const Result bad = Run("convert " + Map("fetlar.json") + " " + Path("f.bin"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("Tile type: Random does not have a code mapping"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("f.bin"))) << "no half-written file";
}

TEST_F(TaflBoard, ShowAndMoves) {
    const Result show = Run("show " + Map("brandubh.json"));
    ASSERT_EQ(show.status, 0);
    EXPECT_NE(show.out.find("ttTHTtt"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("corner_exit on"), std::string::npos);

    const Result all = Run("moves " + Map("copenhagen.json"));
    EXPECT_EQ(Lines(all.out), 116) << "the published opening count";
    // The defender on 3,4 has the King below and an attacker above, so only the six squares along
    // his row are open, listed nearest first on each side.
    const Result one = Run("moves " + Map("brandubh.json") + " --team 1 --from 3,4");
    EXPECT_EQ(one.out, "3,4-2,4\n3,4-1,4\n3,4-0,4\n3,4-4,4\n3,4-5,4\n3,4-6,4\n");
    EXPECT_EQ(Run("moves " + Map("brandubh.json") + " --from 3").status, 1);
}

// Attackers move first and the sides alternate, so every second move in the list is a defender's;
// the King makes the 4th, the 10th and the 12th.
TEST_F(TaflBoard, PlayAppliesTheFullRules) {
    // Brandubh: the King steps off the throne and walks into the top-left exit.
    const Result r = Run("play " + Map("brandubh.json") +
                         " 3,6-4,6 3,4-2,4 3,5-5,5 3,3-3,4 5,5-5,6 2,4-2,6 4,6-4,5 2,6-2,5 "
                         "5,6-4,6 3,4-3,6 4,5-5,5 3,6-0,6");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("exit: defender King at (0, 6)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("result: Defender wins, the King escaped"), std::string::npos) << r.out;

    // 3,5 to 4,4 is a diagonal step. The error gives the move's place in the list, its text and
    // the side that was to play it.
    const Result after = Run("play " + Map("brandubh.json") + " 3,5-4,4");
    EXPECT_EQ(after.status, 1);
    EXPECT_NE(after.err.find("move 1 (3,5-4,4, Attacker): Invalid move"), std::string::npos);

    const Result json = Run("play --json " + Map("brandubh.json") + " 3,5-1,5");
    ASSERT_EQ(json.status, 0);
    EXPECT_EQ(json.out.rfind("{\"name\":\"Brandubh\"", 0), 0u);
}

// Both runs play the same twelve moves, so equal output shows that the notation affects only the
// reading. 3,4-3,6 stands among letters, F7-E7 is in capitals, and the mark xf5 leaves the result
// as it is without it.
TEST_F(TaflBoard, PlayAndMovesTakeSquaresAsPlayersWriteThem) {
    // The King's walk to the top-left exit again, in letters, with a capture mark and in mixed
    // case and forms; the tool's own lines stay numeric.
    const Result letters =
        Run("play brandubh d7-e7 d5-c5 d6-f6 d4-d5 f6-f7 c5-c7 e7-e6 c7-c6 "
            "F7-E7 3,4-3,6 e6-f6xf5 d7-a7");
    const Result numbers =
        Run("play brandubh 3,6-4,6 3,4-2,4 3,5-5,5 3,3-3,4 5,5-5,6 2,4-2,6 "
            "4,6-4,5 2,6-2,5 5,6-4,6 3,4-3,6 4,5-5,5 3,6-0,6");
    ASSERT_EQ(letters.status, 0) << letters.err;
    EXPECT_EQ(letters.out, numbers.out);
    EXPECT_NE(letters.out.find("result: Defender wins, the King escaped"), std::string::npos);

    // The first two are faulty as text; the third names two real squares but breaks the rules, so
    // its message also tells the side to move.
    const struct {
        const char* moves;
        const char* error;
    } bad[] = {
        {"d7-e7 d5-d9", "error: move 2: \"d9\" is off the board: squares run from a1 to g7"},
        {"d7e7", "error: move 1: \"d7e7\" is not a move"},
        {"d6-b5", "error: move 1 (d6-b5, Attacker): Invalid move"},
    };
    for (const auto& b : bad) {
        const Result r = Run(std::string("play brandubh ") + b.moves);
        EXPECT_EQ(r.status, 1) << b.moves;
        // Even after a good first move, as in d7-e7 d5-d9, nothing may reach stdout when a later
        // one fails.
        EXPECT_EQ(r.out, "") << b.moves;
        EXPECT_NE(r.err.find(b.error), std::string::npos) << r.err;
    }

    // Rows in letter form count from 1, so d4 is 3,3, the King's square.
    EXPECT_EQ(Run("moves brandubh --team 1 --from d4").out,
              Run("moves brandubh --team 1 --from 3,3").out);
    const Result king = Run("moves brandubh --team defender --from D5");
    EXPECT_EQ(king.out, "3,4-2,4\n3,4-1,4\n3,4-0,4\n3,4-4,4\n3,4-5,4\n3,4-6,4\n");
    for (const char* from : {"h1", "a8", "a0", "4d"}) {
        const Result r = Run(std::string("moves brandubh --from ") + from);
        EXPECT_EQ(r.status, 1) << from;
        EXPECT_NE(r.err.find(std::string("error: --from: \"") + from + "\""), std::string::npos)
            << r.err;
    }
}

TEST_F(TaflBoard, PerftMatchesThePublishedOpeningCounts) {
    const Result one = Run("perft " + Map("copenhagen.json") + " 1");
    EXPECT_EQ(one.out, "perft 1: 116\n");
    // Perft counts sequences of moves: 6788 is the sum of the replies to each of the 116 first
    // moves.
    const Result two = Run("perft " + Map("copenhagen.json") + " 2");
    EXPECT_EQ(two.out, "perft 2: 6788\n");
    const Result divide = Run("perft --divide " + Map("copenhagen.json") + " 2");
    // One line for each of the 116 first moves and one for the total.
    EXPECT_EQ(Lines(divide.out), 117);
    EXPECT_NE(divide.out.find("perft 2: 6788"), std::string::npos);
}

TEST_F(TaflBoard, BenchIsDeterministic) {
    const Result first = Run("bench");
    const Result second = Run("bench");
    ASSERT_EQ(first.status, 0) << first.err;
    // Takes the rest of the line from its label on, or an empty string when the label is absent;
    // hence the check for non-empty below, as two absent counts would compare equal.
    const auto nodes = [](const std::string& out) {
        const size_t at = out.find("Nodes searched: ");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    EXPECT_FALSE(nodes(first.out).empty());
    EXPECT_EQ(nodes(first.out), nodes(second.out));
    // Everything but the timing agrees line by line.
    EXPECT_EQ(first.out.substr(0, first.out.find("Nodes/second")),
              second.out.substr(0, second.out.find("Nodes/second")));
}

TEST_F(TaflBoard, EveryBoardArgumentTakesABuiltInMapsNameInAnyCase) {
    // The quotes are for the shell, which would otherwise split a two-word name into two
    // arguments.
    const struct {
        std::string by_name;
        std::string by_file;
    } cases[] = {
        {"show brandubh", "show " + Map("brandubh.json")},
        {"show COPENHAGEN", "show " + Map("copenhagen.json")},
        {"perft \"alea evangelii\" 1", "perft " + Map("alea_evangelii.json") + " 1"},
        {"moves 'Ard Ri' --team 1", "moves " + Map("ard_ri.json") + " --team 1"},
        {"play tablut 3,0-3,2", "play " + Map("tablut.json") + " 3,0-3,2"},
        {"check fetlar", "check " + Map("fetlar.json")},
    };
    for (const auto& c : cases) {
        const Result named = Run(c.by_name);
        const Result filed = Run(c.by_file);
        // The check case prints nothing either way, so there only the status shows that the name
        // was found.
        EXPECT_EQ(named.status, 0) << c.by_name << ": " << named.err;
        EXPECT_EQ(named.out, filed.out) << c.by_name;
    }
    ASSERT_EQ(Run("convert tawlbwrdd t.json").status, 0);
    EXPECT_EQ(Read(Path("t.json")).rfind("{\"name\":\"Tawlbwrdd\"", 0), 0u);
}

TEST_F(TaflBoard, AFileThatExistsWinsOverAMapName) {
    Write("brandubh", Read(Map("tablut.json")));
    EXPECT_NE(Run("show brandubh").out.find("name: Tablut"), std::string::npos);
    EXPECT_NE(Run("show Brandubh").out.find("name: Brandubh"), std::string::npos)
        << "no file is named so in this case";
}

TEST_F(TaflBoard, AnUnknownNameOrPathSaysSoAndFails) {
    // A name must match in full: one letter short, or a second space between the words, is not
    // accepted.
    for (const char* arg : {"nosuch", "brandub", "nosuch/board.json", "'Alea  Evangelii'"}) {
        const Result r = Run(std::string("show ") + arg);
        EXPECT_EQ(r.status, 1) << arg;
        EXPECT_EQ(r.out, "") << arg;
        EXPECT_NE(r.err.find("no board file or built-in map named"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Alea Evangelii)"), std::string::npos) << "lists the names";
    }
    const Result folder = Run("show " + dir_.string());
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("is not a board file but a folder"), std::string::npos);
}

TEST_F(TaflBoard, ShowExplainsEveryLetterOfItsPicture) {
    // The legend holds only letters that the picture uses: here no K and no h, as the King stands
    // on the throne.
    const Result brandubh = Run("show brandubh");
    EXPECT_NE(brandubh.out.find(
                  "\nlegend: t attacker, T defender, H King on the throne, x exit, . empty\n"),
              std::string::npos)
        << brandubh.out;
    // The King escaped onto an exit, the throne left empty.
    const Result after =
        Run("play brandubh 3,6-4,6 3,4-2,4 3,5-5,5 3,3-3,4 5,5-5,6 2,4-2,6 "
            "4,6-4,5 2,6-2,5 5,6-4,6 3,4-3,6 4,5-5,5 3,6-0,6");
    EXPECT_NE(after.out.find("legend: t attacker, T defender, h throne, x exit, "
                             "X King on an exit, . empty\n"),
              std::string::npos)
        << after.out;
    // Matches a picture row: padding, the row number, one space and the cells. Other lines of the
    // output are skipped.
    const std::regex row(R"(^ *\d+ (\S+)$)");
    for (const char* map : {"ard_ri.json", "copenhagen.json", "fetlar.json", "coppergate.json"}) {
        const Result r = Run("show " + Map(map));
        const std::string legend = r.out.substr(r.out.find("\nlegend: "));
        std::istringstream lines(r.out);
        int rows = 0;
        for (std::string line; std::getline(lines, line);) {
            std::smatch cells;
            if (!std::regex_match(line, cells, row))
                continue;
            ++rows;
            // The spaces around the letter make it match a legend entry and not a letter inside a
            // word, such as the t in "attacker".
            for (const char letter : cells[1].str())
                EXPECT_NE(legend.find(std::string(" ") + letter + " "), std::string::npos)
                    << map << ": " << letter;
        }
        // Guards the loop above: if no line matched the pattern, no letter would have been
        // checked.
        EXPECT_GE(rows, 7) << r.out;
    }
}

TEST_F(TaflBoard, TeamsArePrintedAsAttackerAndDefender) {
    // The two sides step away and back, which restores the position after four moves. The attacker
    // plays 3,5-5,5 as moves 1, 5 and 9, and the third time loses him the game.
    const Result play =
        Run("play brandubh 3,5-5,5 3,4-1,4 5,5-3,5 1,4-3,4 3,5-5,5 3,4-1,4 "
            "5,5-3,5 1,4-3,4 3,5-5,5");
    ASSERT_EQ(play.status, 0) << play.err;
    EXPECT_NE(play.out.find("repetition: attacker played"), std::string::npos) << play.out;
    EXPECT_NE(play.out.find("win: defender, the other side repeated its move"), std::string::npos)
        << play.out;
    const Result bench = Run("bench");
    EXPECT_NE(bench.out.find("Brandubh attackers: "), std::string::npos) << bench.out;
    EXPECT_NE(bench.out.find("Brandubh defenders: "), std::string::npos);
    for (const Result* r : {&play, &bench})
        EXPECT_EQ(r->out.find("team"), std::string::npos) << r->out;
    EXPECT_EQ(Run("moves brandubh --team defender").out, Run("moves brandubh --team 1").out);
    EXPECT_EQ(Run("moves brandubh --team Attacker").out, Run("moves brandubh").out);
    const Result two = Run("moves brandubh --team 2");
    EXPECT_NE(two.status, 0);
    EXPECT_NE(two.err.find("--team"), std::string::npos) << two.err;
}

TEST_F(TaflBoard, MovesFromASquareOffTheBoardIsAnError) {
    // The first four lie just past one edge each. -1,0 starts with a dash and must still be read
    // as the value of --from.
    for (const char* from : {"7,3", "3,7", "-1,0", "0,-1", "100000,2"}) {
        const Result r = Run(std::string("moves brandubh --from ") + from);
        EXPECT_EQ(r.status, 1) << from;
        EXPECT_EQ(r.out, "") << from;
        EXPECT_NE(r.err.find(std::string("--from ") + from +
                             " is outside the board: squares run from 0,0 to 6,6"),
                  std::string::npos)
            << r.err;
    }
    const Result corner = Run("moves brandubh --from 6,6");
    EXPECT_EQ(corner.status, 0) << "an empty square has no moves, but is on the board";
    EXPECT_EQ(corner.out, "");
}

TEST_F(TaflBoard, ConvertingToBinaryWarnsOfTheNameAndRulesItCannotKeep) {
    const Result to_binary = Run("convert brandubh b.bin");
    EXPECT_EQ(to_binary.status, 0);
    EXPECT_EQ(to_binary.err,
              "warning: b.bin holds no name and no rule flags (the binary form has no room for "
              "them); not kept: the name \"Brandubh\", kings_throne on, corner_exit on\n");
    const Result to_json = Run("convert b.bin b.json");
    EXPECT_EQ(to_json.err, "") << "the text form keeps everything";
    // b.json was made from the binary form, so its name and flags were gone before this step;
    // equal bytes show that the squares survived the way through text.
    const Result back = Run("convert b.json b2.bin");
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(back.err, "") << "nothing left to lose";
    EXPECT_EQ(Read(Path("b.bin")), Read(Path("b2.bin")));
}

namespace {

// A w x h board of grass with one Swede of `team` on (0, 0), as text.
std::string BoardText(int w, int h, int team) {
    // Squares are listed row by row, with a comma before each but the first. Those without the
    // Swede still carry a piece entry, with an empty type and team 0.
    std::string tiles;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool swede = x == 0 && y == 0;
            tiles += std::string(tiles.empty() ? "" : ",") + R"({"type":"Grass","x":)" +
                     std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"piece":{"type":")" +
                     (swede ? "Swede" : "") + R"(","team":)" + std::to_string(swede ? team : 0) +
                     R"(,"can_capture":true}})";
        }
    }
    return R"({"name":"","width":)" + std::to_string(w) + R"(,"height":)" + std::to_string(h) +
           R"(,"tiles":[)" + tiles + "]}";
}

}  // namespace

TEST_F(TaflBoard, ConvertRefusesWhatTheBinaryFormCannotHoldAndKeepsTheOldFile) {
    // The sizes sit on both sides of 255, the largest number one byte can hold. Cut to a byte, 256
    // would turn into 0 and 257 into 1, which is a valid width, so both have to be refused by
    // their full value.
    const struct {
        const char* name;
        int width, height, team;
        std::string error;  // empty: converted
    } cases[] = {
        {"255 wide", 255, 1, 0, ""},
        {"256 wide", 256, 1, 0, "width 256 does not fit the binary form (1 to 255)"},
        {"257 wide", 257, 1, 1, "width 257 does not fit the binary form (1 to 255)"},
        {"255 tall", 1, 255, 1, ""},
        {"256 tall", 1, 256, 0, "height 256 does not fit the binary form (1 to 255)"},
        {"257 tall", 1, 257, 0, "height 257 does not fit the binary form (1 to 255)"},
        {"team 2", 3, 3, 2, "square (0, 0): team 2 does not fit the binary form (0 or 1)"},
        {"team 3", 3, 3, 3, "square (0, 0): team 3 does not fit the binary form (0 or 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("in.json", BoardText(c.width, c.height, c.team));
        // Stands for a file from before: a refused conversion has to leave it as it is, a good one
        // replaces it.
        Write("out.bin", "old");
        const Result r = Run("convert in.json out.bin");
        if (c.error.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(Read(Path("out.bin")).size(), 2u + 3 * size_t(c.width) * size_t(c.height));
            const Result back = Run("convert out.bin back.json");
            EXPECT_EQ(back.status, 0) << back.err;
            const std::string text = Read(Path("back.json"));
            EXPECT_NE(text.find("\"width\":" + std::to_string(c.width) +
                                ",\"height\":" + std::to_string(c.height) + ","),
                      std::string::npos);
            EXPECT_NE(text.find(R"("piece":{"type":"Swede","team":)" + std::to_string(c.team)),
                      std::string::npos);
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "error: cannot write out.bin: " + c.error + "\n");
        EXPECT_EQ(Read(Path("out.bin")), "old");
        EXPECT_EQ(r.out, "");
    }
    // The board itself is sound: check has nothing to say of its size.
    Write("wide.json", BoardText(256, 1, 0));
    EXPECT_EQ(Run("check wide.json").status, 0);
    // No stdin file is counted, since Run writes one only when it is given input.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 6)
        << "in, out, back, wide, stdout, stderr: no temporary file left";
}

TEST_F(TaflBoard, RecordChecksShowsAndReplaysAGame) {
    // The King's walk to the top-left exit as a record; the board file beside it is the map.
    const std::string moves =
        "1. d7-e7 d5-c5 2. d6-f6 d4-d5 3. f6-f7 c5-c7 4. e7-e6 c7-c6\n"
        "5. f7-e7 d5-d7 6. e6-f6 d7-a7\n";
    // Only this record states its result; own.txt leaves it out, yet check reports the same ending
    // for both, so the ending comes from playing the moves.
    Write("escape.txt", "[Map \"Brandubh\"]\n[Result \"Defender wins\"]\n\n" + moves);
    fs::copy_file(Map("brandubh.json"), Path("mine.json"));
    Write("own.txt", "[Map \"mine.json\"]\n\n" + moves);

    const Result check = Run("record check escape.txt own.txt");
    ASSERT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.out,
              "escape.txt: ok, 12 moves, Defender wins, the King escaped\n"
              "own.txt: ok, 12 moves, Defender wins, the King escaped\n");

    const Result show = Run("record show escape.txt");
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_NE(show.out.find("Map: Brandubh\nResult: Defender wins\n1. d7-e7 d5-c5\n"),
              std::string::npos)
        << show.out;
    EXPECT_NE(show.out.find("6. e6-f6 d7-a7\nresult: Defender wins, the King escaped\n"),
              std::string::npos)
        << show.out;

    // The final board, printed as `show` prints the board the same moves give.
    const Result played =
        Run("play --json brandubh d7-e7 d5-c5 d6-f6 d4-d5 f6-f7 c5-c7 e7-e6 c7-c6 f7-e7 d5-d7 "
            "e6-f6 d7-a7");
    // The JSON carries the name and rules along with the position, so show can print from this
    // file what replay prints from the record.
    Write("final.json", played.out);
    const Result replay = Run("record replay escape.txt");
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.out, Run("show final.json").out);
    EXPECT_EQ(Run("record replay escape.txt --moves 0").out, Run("show brandubh").out);
}

TEST_F(TaflBoard, RecordRefusesADamagedRecordWithLineAndReason) {
    Write("bad.txt", "[Map \"Brandubh\"]\n\n1. d7-e7 d5-c5\n2. d6-b5\n");
    Write("tag.txt", "[Map \"Brandubh\"]\n[Date \"soon\"]\n");
    Write("good.txt", "[Map \"Brandubh\"]\n");
    const Result check = Run("record check good.txt bad.txt tag.txt missing.txt");
    EXPECT_EQ(check.status, 1);
    // One bad file does not end the run: each argument gets its line, in the order given, and
    // status 1 covers the whole call.
    EXPECT_EQ(check.out,
              "good.txt: ok, 0 moves, the match goes on, Attacker to move\n"
              "bad.txt: line 4: 2. d6-b5 (attacker): Invalid move\n"
              "tag.txt: line 2: the Date \"soon\" is not a date like 2026-12-24\n"
              "missing.txt: no record file missing.txt\n");
    // With a single record the reason goes to stderr as an error without the file name, and the
    // good first moves are not printed either.
    for (const char* action : {"show", "replay"}) {
        const Result r = Run(std::string("record ") + action + " bad.txt");
        EXPECT_EQ(r.status, 1) << action;
        EXPECT_EQ(r.out, "") << action;
        EXPECT_EQ(r.err, "error: line 4: 2. d6-b5 (attacker): Invalid move\n") << action;
    }
}

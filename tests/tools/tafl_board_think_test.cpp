/*
 * Drives the board tool as a child process and checks its exit status, stdout and stderr for the
 * think, engine and match commands. Each test goes through Run, which hands the input over in a
 * file of the scratch directory and reads both outputs back from files beside it; LinesOf and
 * BestMove then take the text apart. A move the search is free to choose is not compared with a
 * fixed answer but given back to the tool's play command through Legal. One forced position, with
 * a single winning move, is compared literally.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// An exit code lies between 0 and 255, so a status of -1 cannot be mistaken for one: it means the
// command did not end by exiting.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// A closing newline adds no empty last line: "a\nb\n" gives two lines and empty text gives none,
// so the size can be compared with the number of lines printed.
std::vector<std::string> LinesOf(const std::string& s) {
    std::vector<std::string> lines;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class TaflBoardThink : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = tafl_test::ScratchDir("tafl_board_think");
        // A run that died before TearDown may have left files here.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The tool with `input` on its stdin.
    Result Run(const std::string& args, const std::string& input = "") const {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the shell opens it for reading.
        std::ofstream(dir_ / "stdin") << input;
        // The shell splits this line, so a board name with a space must carry its own quotes
        // inside args. The three files are overwritten by the next Run; a Result stays valid
        // because it holds the text itself.
        const std::string cmd = std::string(TAFL_BOARD) + " " + args + " <" +
                                (dir_ / "stdin").string() + " >" + (dir_ / "stdout").string() +
                                " 2>" + (dir_ / "stderr").string();
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(dir_ / "stdout"),
                Read(dir_ / "stderr")};
    }
    // Does `play` accept these moves on the board.
    bool Legal(const std::string& board, const std::string& moves) const {
        // play starts from the opening position, so a move found later in a match needs all the
        // moves before it in front.
        return Run("play " + board + " " + moves).status == 0;
    }

    fs::path dir_;
};

// Used with regex_match, so the whole line must fit. The score may be negative, and the pv needs
// at least one move in the numeric form.
const std::regex kInfo(R"(info depth \d+ score -?\d+ nodes \d+ nps \d+ pv( \d+,\d+-\d+,\d+)+)");
const std::regex kBest(R"(bestmove (\d+,\d+-\d+,\d+))");

// Looks at the last line alone and gives the move without the word before it. No output, or a last
// line of another kind, gives "", which the tests take as no move.
std::string BestMove(const std::string& out) {
    const auto lines = LinesOf(out);
    std::smatch m;
    if (lines.empty() || !std::regex_match(lines.back(), m, kBest))
        return "";
    return m[1];
}

}  // namespace

TEST_F(TaflBoardThink, PrintsOneInfoLineADepthThenTheBestMove) {
    const Result r = Run("think brandubh d7-e7 --depth 3");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = LinesOf(r.out);
    // Depths 1, 2 and 3 give one info line each, and the best move makes four.
    ASSERT_EQ(lines.size(), 4u) << r.out;
    for (int d = 0; d < 3; ++d) {
        EXPECT_TRUE(std::regex_match(lines[size_t(d)], kInfo)) << lines[size_t(d)];
        // rfind with position 0 can match at the start alone, so this is a prefix test. The space
        // after the number keeps depth 1 from matching depth 10.
        EXPECT_EQ(lines[size_t(d)].rfind("info depth " + std::to_string(d + 1) + " ", 0), 0u);
    }
    const std::string best = BestMove(r.out);
    ASSERT_NE(best, "") << r.out;
    // The defenders are on turn after the one move.
    EXPECT_TRUE(Legal("brandubh", "d7-e7 " + best)) << best;
}

TEST_F(TaflBoardThink, TheSameSeedAndNodeLimitGiveTheSameMoveAndLine) {
    // The nodes per second depend on the machine's load. Everything else, the score, node count
    // and pv included, has to be identical in both runs.
    const auto strip = [](const std::string& out) {
        return std::regex_replace(out, std::regex(" nps \\d+"), "");
    };
    const Result a = Run("think tablut --nodes 30000 --seed 4");
    // Also shows that the board's name ignores case and that --level nodes:N means the same as
    // --nodes N.
    const Result b = Run("think Tablut --level nodes:30000 --seed 4");
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(strip(a.out), strip(b.out));
    EXPECT_NE(BestMove(a.out), "");
}

TEST_F(TaflBoardThink, FindsTheEscapeAndRefusesBadInput) {
    // The King's walk to the top-left exit, one move short.
    const std::string walk = "d7-e7 d5-c5 d6-f6 d4-d5 f6-f7 c5-c7 e7-e6 c7-c6 F7-E7 3,4-3,6 e6-f6";
    const Result out = Run("think brandubh " + walk + " --depth 2");
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(BestMove(out.out), "3,6-0,6") << out.out;

    // The first column is the arguments, the second a part of the message on stderr. The last case
    // plays the escape itself and then asks for a move in a finished match.
    const struct {
        const char* args;
        const char* error;
    } bad[] = {
        {"think brandubh d6-b5", "error: move 1 (d6-b5), Attacker: Invalid move"},
        {"think brandubh --level grandmaster", "unknown level \"grandmaster\""},
        {"think brandubh --level standard", "think uses the strong engine"},
        {"think nosuchmap", "nosuchmap"},
        {"think brandubh d7-e7 d5-c5 d6-f6 d4-d5 f6-f7 c5-c7 e7-e6 c7-c6 F7-E7 3,4-3,6 e6-f6 "
         "d7-a7",
         "error: the match is over: Defender won, the King escaped"},
    };
    for (const auto& b : bad) {
        const Result r = Run(b.args);
        EXPECT_EQ(r.status, 1) << b.args;
        EXPECT_EQ(r.out, "") << b.args;
        EXPECT_NE(r.err.find(b.error), std::string::npos) << b.args << ": " << r.err;
    }
    // Two limits at once are refused; just the failure is checked here, not its wording.
    EXPECT_NE(Run("think brandubh --depth 2 --movetime 10").status, 0);
}

TEST_F(TaflBoardThink, EngineAnswersEachLineAndSurvivesBadOnes) {
    // There is no quit at the end: the engine has to finish by itself when stdin ends, and still
    // deliver the last search.
    const Result r = Run("engine",
                         "isready\n"
                         "go depth 2\n"
                         "fly away\n"
                         "position nosuchmap\n"
                         "position brandubh moves 3,5-4,4\n"
                         "position \"Ard Ri\n"
                         "position brandubh moves d7-e7\n"
                         "go depth x\n"
                         "go sideways 3\n"
                         "go depth 2\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = LinesOf(r.out);
    // Each of the first eight answers belongs to one input line; the accepted position prints
    // nothing. The last go adds an info line for each of its two depths, then the best move. The
    // size is asserted first because the lines below are indexed.
    ASSERT_GE(lines.size(), 10u) << r.out;
    EXPECT_EQ(lines[0], "readyok");
    EXPECT_EQ(lines[1], "error no position: send position FILE first");
    EXPECT_EQ(lines[2].rfind("error unknown command \"fly\"", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("error ", 0), 0u) << lines[3];
    EXPECT_NE(lines[3].find("nosuchmap"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[4], "error move 1 (3,5-4,4), Attacker: Invalid move");
    EXPECT_EQ(lines[5], "error a quoted name is not closed");
    EXPECT_EQ(lines[6].rfind("error go depth: \"x\"", 0), 0u) << lines[6];
    EXPECT_EQ(lines[7].rfind("error go takes movetime MS, depth N or nodes N", 0), 0u) << lines[7];
    EXPECT_TRUE(std::regex_match(lines[8], kInfo)) << lines[8];
    EXPECT_TRUE(std::regex_match(lines[9], kInfo)) << lines[9];
    const std::string best = BestMove(r.out);
    ASSERT_NE(best, "") << r.out;
    // The two bad go lines must not have disturbed the position, so the answer is legal after
    // d7-e7.
    EXPECT_TRUE(Legal("brandubh", "d7-e7 " + best)) << best;
}

// Without stop the first search would think for an hour; the suite's time-out would show it.
TEST_F(TaflBoardThink, EngineStopsALongSearchAndTakesTheNext) {
    const Result r = Run("engine",
                         "position \"alea evangelii\"\n"
                         "go movetime 3600000\n"
                         "go depth 1\n"
                         "stop\n"
                         "position brandubh\n"
                         "go nodes 500\n"
                         "quit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // BestMove sees the last line alone, but here each of the two searches ends with its own: the
    // stopped one and the one of 500 nodes. The refused go depth 1 adds none.
    std::vector<std::string> best;
    for (const std::string& line : LinesOf(r.out)) {
        std::smatch m;
        if (std::regex_match(line, m, kBest))
            best.push_back(m[1]);
    }
    ASSERT_EQ(best.size(), 2u) << r.out;
    EXPECT_TRUE(Legal("\"alea evangelii\"", best[0])) << best[0];
    EXPECT_TRUE(Legal("brandubh", best[1])) << best[1];
    EXPECT_EQ(LinesOf(r.out)[0], "error a search is running") << r.out;
}

TEST_F(TaflBoardThink, MatchCountsEveryGameForEachSide) {
    const Result r =
        Run("match --a depth:1 --b standard:0.5 --games 4 --openings 2 --map "
            "brandubh --max-moves 30 --jobs 2");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = LinesOf(r.out);
    // Four game lines and three summary lines. The sides alternate from game to game, so each
    // level has two games as attacker and two as defender.
    ASSERT_EQ(lines.size(), 7u) << r.out;
    EXPECT_EQ(lines[0].rfind("game 1: depth:1 as attacker, ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("game 2: depth:1 as defender, ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[4].rfind("depth:1 against standard:0.5 on brandubh: 4 games, ", 0), 0u)
        << lines[4];
    EXPECT_EQ(lines[5].rfind("depth:1 as attacker: 2 games, ", 0), 0u) << lines[5];
    EXPECT_EQ(lines[6].rfind("depth:1 as defender: 2 games, ", 0), 0u) << lines[6];

    const Result bad = Run("match --a depth:0 --b strong --map brandubh");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("level \"depth:0\""), std::string::npos) << bad.err;
}

// Two builds meet through the engine command; here the tool plays itself.
TEST_F(TaflBoardThink, MatchPlaysAnotherBuildThroughItsEngineCommand) {
    const Result r = Run(std::string("match --a depth:2 --b engine:") + TAFL_BOARD +
                         " --movetime 20 --games 2 --openings 1 --map brandubh --max-moves 8");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("could not move"), std::string::npos) << r.out;
    EXPECT_NE(
        r.out.find(std::string("depth:2 against engine:") + TAFL_BOARD + " on brandubh: 2 games, "),
        std::string::npos)
        << r.out;

    // A program that cannot be run makes the whole command fail.
    const Result missing = Run("match --a strong --b engine:/no/such/tool --map brandubh");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no program to run there"), std::string::npos) << missing.err;
}

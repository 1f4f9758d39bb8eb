// The game program as a player or a packager meets it: installed under a prefix, opened in a
// real window (under Xvfb), and run from a shell.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/folder_lock.h"
#include "engine/core/settings.h"
#include "engine/gfx/texture.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a scratch folder of its own and two ways to run a shell command whose output
// lands in files there. Both refill `out`, and RunApart also refills `err`, so a test has to check
// one run's text before it starts the next. After Run, `err` still holds what an earlier RunApart
// left.
class Program : public testing::Test {
  protected:
    // Emptied before use as well as after: a test process that was killed never reaches TearDown,
    // and a leftover settings.json or match.json would break the tests that expect no such file.
    void SetUp() override {
        dir_ = tafl_test::ScratchDir("tafl_program");
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Runs `command` in a shell; its output goes to `out`. Returns the exit status.
    int Run(const std::string& command) {
        // The order of the redirections matters: standard output goes to the file first, then 2>&1
        // sends errors to the same place. The other way round, errors would still go to the test's
        // own output.
        const std::string full = command + " >" + (dir_ / "out").string() + " 2>&1";
        const int raw = std::system(full.c_str());
        std::ifstream in(dir_ / "out");
        std::ostringstream s;
        s << in.rdbuf();
        out = s.str();
        // std::system gives a wait status, not the exit code: on Linux an exit with 1 arrives as
        // 256, and WEXITSTATUS turns it back into 1. A shell ended by a signal gives -1, which no
        // test here expects.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // Runs `command` with its standard output in `out` and its errors in `err`.
    int RunApart(const std::string& command) {
        // Two files keep the streams apart for tests that care which one a message went to. The
        // shell truncates both before the command starts, so no text of an earlier run survives.
        const std::string full =
            command + " >" + (dir_ / "out").string() + " 2>" + (dir_ / "err").string();
        const int raw = std::system(full.c_str());
        out = ReadFile(dir_ / "out");
        err = ReadFile(dir_ / "err");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // A file that cannot be opened reads as an empty string, so a check that looks for text in it
    // fails instead of throwing.
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
    std::string out;
    std::string err;
};

}  // namespace

TEST_F(Program, AnInstalledGameFindsItsOwnAssets) {
    const fs::path prefix = dir_ / "prefix";
    ASSERT_EQ(Run("cmake --install " TAFL_BUILD_DIR " --prefix " + prefix.string()), 0) << out;
    for (const char* file :
         {"bin/tafl", "bin/tafl-board", "bin/tafl-server", "share/tafl/assets/maps/list.txt",
          "share/applications/tafl.desktop", "share/icons/hicolor/256x256/apps/tafl.png"}) {
        EXPECT_TRUE(fs::exists(prefix / file)) << file;
    }
    const std::string tafl = (prefix / "bin/tafl").string();
    // Removes both variables from the game's environment; a developer's own setting could
    // otherwise supply the asset folder and hide an install that cannot find its files.
    const std::string env = "env -u TAFL_ASSETS -u TAFL_DATA_DIR ";
    ASSERT_EQ(Run(env + tafl + " --paths --data-dir " + (dir_ / "data").string()), 0) << out;
    // The path has to lie under the prefix: finding the assets of the source tree would not pass.
    EXPECT_NE(out.find("assets: " + (prefix / "share/tafl/assets").string()), std::string::npos)
        << out;
    EXPECT_EQ(Run(env + tafl + " --headless --frames 3 --data-dir " + (dir_ / "data").string()), 0)
        << out;
}

TEST_F(Program, PlayStartsAMatchOnABuiltInMapOrSaysThereIsNone) {
    const std::string data = " --data-dir " + (dir_ / "data").string();
    EXPECT_EQ(Run(TAFL_GAME " --headless --frames 3 --play Brandubh" + data), 0) << out;
    // Run joins both streams in `out`, so this covers the errors as well as the normal output.
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
    EXPECT_EQ(Run(TAFL_GAME " --headless --play Nowhere" + data), 1) << out;
    EXPECT_NE(out.find("error: --play: no built-in map named \"Nowhere\""), std::string::npos)
        << out;
}

TEST_F(Program, OnlyAPlayersMatchLeavesASaveToContinue) {
    const fs::path data = dir_ / "data";
    const std::string shot = " --screenshot " + (dir_ / "shot.png").string();
    // The screenshot has to come first. Both runs share one data folder, and the match.json that
    // --play leaves behind would make the check for its absence fail.
    ASSERT_EQ(Run(TAFL_GAME + shot + " --map Brandubh --size 64x64 --data-dir " + data.string()), 0)
        << out;
    EXPECT_FALSE(fs::exists(data / "match.json")) << "a screenshot's match is nobody's";
    ASSERT_EQ(Run(TAFL_GAME " --headless --frames 3 --play Brandubh --data-dir " + data.string()),
              0)
        << out;
    EXPECT_TRUE(fs::exists(data / "match.json"));
}

TEST_F(Program, ASecondGameOnTheSameDataFolderSaysItIsInUseAndStops) {
    const fs::path data = dir_ / "data";
    const std::string runs[] = {
        " --headless --frames 3",
        " --screenshot " + (dir_ / "shot.png").string() + " --menu --size 64x64",
    };
    for (const std::string& run : runs) {
        const std::string command = TAFL_GAME + run + " --data-dir " + data.string();
        {
            // The test process itself holds the lock while the game runs as a child, so the
            // process number in the message is this test's own. The end of the block releases the
            // lock, and the very same command then succeeds.
            const engine::FolderLock game(data.string());  // as a running game holds it
            ASSERT_EQ(game.GetState(), engine::FolderLock::State::Held) << game.Error();
            EXPECT_EQ(RunApart(command), 1) << run << '\n' << err;
            EXPECT_NE(err.find("error: the data folder " + data.string() +
                               " is in use by process " + std::to_string(::getpid())),
                      std::string::npos)
                << err;
            // A refused run must end before it stores settings, or it would write into a folder
            // that belongs to the running game.
            EXPECT_FALSE(fs::exists(data / "settings.json")) << run << ": nothing saved";
        }
        EXPECT_EQ(RunApart(command), 0) << run << '\n' << err;
        EXPECT_TRUE(fs::exists(data / "settings.json")) << run;
        // The next command starts with the same check that no settings were saved, so the file
        // from this round has to go.
        fs::remove(data / "settings.json");
    }
}

TEST_F(Program, TheWindowShowsTheMenu) {
    if (std::string(TAFL_XVFB_RUN).empty())
        GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path shot = dir_ / "menu.png";
    // The sanitizer's leak check would report the display libraries' own leaks.
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy ") +
                                TAFL_XVFB_RUN + " -a -s '-screen 0 1280x1400x24' " TAFL_GAME +
                                " --capture " + shot.string() + " --capture-after 2 --data-dir " +
                                (dir_ / "data").string();
    ASSERT_EQ(Run(command), 0) << out;
    std::string error;
    const auto image = engine::Texture::LoadPng(shot.string(), &error);
    ASSERT_NE(image, nullptr) << error;
    // Not blank: the menu has many colours, not one.
    const engine::Color first = image->GetPixel(0, 0);
    int differing = 0;
    // Samples each seventh pixel both ways and counts those whose red, green and blue together
    // differ from the corner pixel by more than 0.1. A window of a single colour counts 0.
    for (int y = 0; y < image->Height(); y += 7) {
        for (int x = 0; x < image->Width(); x += 7) {
            const engine::Color c = image->GetPixel(x, y);
            differing +=
                std::abs(c.r - first.r) + std::abs(c.g - first.g) + std::abs(c.b - first.b) > 0.1f;
        }
    }
    EXPECT_GT(differing, 100) << "the captured window looks blank";
}

TEST_F(Program, AutoplayPrintsTheMatchAndLogsItsFlowOnlyWhenVerbose) {
    const std::string autoplay = std::string(TAFL_GAME) + " --headless --data-dir " +
                                 (dir_ / "data").string() + " --autoplay ";
    const std::vector<std::string> chatter = {"Running AI", "Moves evaluated: ", "VICTORY!"};
    struct Case {
        std::string env;
        std::string args;
        // The env text goes straight after the `env` command, which takes both an option such as
        // -u and an assignment. The three spellings of the map name also show that case does not
        // matter, and the shell strips the quotes around BRANDUBH.
        bool verbose;
    } cases[] = {{"-u TAFL_DEBUG", "brandubh", false},
                 {"-u TAFL_DEBUG", "\"BRANDUBH\" --verbose", true},
                 {"TAFL_DEBUG=1", "Brandubh", true}};
    for (const Case& c : cases) {
        ASSERT_EQ(RunApart("env " + c.env + " " + autoplay + c.args), 0) << c.args << err;
        // rfind with position 0 can match just at the start, so the report must begin with this
        // line and nothing may be printed ahead of it.
        EXPECT_EQ(out.rfind("map: ", 0), 0u) << out;
        EXPECT_NE(out.find("result: "), std::string::npos) << out;
        for (const std::string& line : chatter) {
            EXPECT_EQ(out.find(line), std::string::npos) << line << ": stdout is the report";
            // Compares two truths: the line must be among the errors when verbose and must be
            // absent when not.
            EXPECT_EQ(err.find(line) != std::string::npos, c.verbose) << line << " in " << err;
        }
    }
    EXPECT_EQ(RunApart(autoplay + "nosuch"), 1);
    EXPECT_NE(err.find("no board file or built-in map named \"nosuch\""), std::string::npos) << err;
}

namespace {

// The window's place as the game stored it when it quit.
engine::RectI StoredWindow(const fs::path& data) {
    // Read after the game has ended, since it stores the place on quitting. A missing key becomes
    // -1, which no picture's size can equal, so a window that was never stored fails the size
    // check.
    const engine::Settings s((data / "settings.json").string());
    return {static_cast<int>(s.GetFloat("window_x", -1)),
            static_cast<int>(s.GetFloat("window_y", -1)),
            static_cast<int>(s.GetFloat("window_width", -1)),
            static_cast<int>(s.GetFloat("window_height", -1))};
}

}  // namespace

TEST_F(Program, TheWindowFitsTheScreenAndOpensWhereItWasLeft) {
    if (std::string(TAFL_XVFB_RUN).empty())
        GTEST_SKIP() << "xvfb-run is not installed";
    struct Case {
        const char* what;
        const char* stored;    // the window keys of settings.json, or none
        // An empty RectI has width 0, which the loop takes as the sign for a fitted window. Both
        // unusable cases store 500 x 700, a ratio of 0.71 against the game's 0.56, so keeping that
        // size and just moving the window would fail too.
        engine::RectI window;  // zero: fitted to the screen
    } cases[] = {
        {"first run", nullptr, {}},
        {"left there",
         R"("window_x": 100, "window_y": 50, "window_width": 500, "window_height": 700)",
         {100, 50, 500, 700}},
        {"off every display",
         R"("window_x": 5000, "window_y": 4000, "window_width": 500, "window_height": 700)",
         {}},
        {"damaged",
         R"("window_x": 100, "window_y": 50, "window_width": 500, "window_height": "tall")",
         {}},
    };
    for (const Case& c : cases) {
        const fs::path data = dir_ / "data";
        // Each case starts from an empty folder; otherwise the place stored by the previous case
        // would be taken as this one's starting point.
        fs::remove_all(data);
        fs::create_directories(data);
        if (c.stored != nullptr)
            std::ofstream(data / "settings.json")
                << "{\"played_before\": \"true\", " << c.stored << "}";
        const fs::path shot = dir_ / "window.png";
        const std::string command =
            std::string("ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy ") + TAFL_XVFB_RUN +
            " -a -s '-screen 0 1920x1080x24' " TAFL_GAME + " --capture " + shot.string() +
            " --capture-after 0.5 --data-dir " + data.string();
        ASSERT_EQ(Run(command), 0) << c.what << ": " << out;
        std::string error;
        const auto image = engine::Texture::LoadPng(shot.string(), &error);
        ASSERT_NE(image, nullptr) << error;
        // The game has rewritten settings.json by now, so this is its own result and not the text
        // the test put in. The captured picture must have the same size.
        const engine::RectI stored = StoredWindow(data);
        EXPECT_EQ(image->Size(), (engine::Vec2i{stored.w, stored.h})) << c.what;
        if (c.window.w > 0) {
            EXPECT_EQ(stored, c.window) << c.what;
            // A usable stored place must come back unchanged, so the checks for fitting do not
            // apply to it.
            continue;
        }
        // Fitted: the game's shape, as large as the screen allows, wholly on it.
        EXPECT_NEAR(double(stored.w) / stored.h, 720.0 / 1280.0, 0.01) << c.what;
        // Height is the limit on a 1920 x 1080 screen: the full 1080 lines would need about 608
        // columns, far fewer than there are. The window must use at least 900 of those lines.
        EXPECT_GE(stored.h, 900) << c.what;
        EXPECT_GE(stored.x, 0) << c.what;
        EXPECT_GE(stored.y, 0) << c.what;
        EXPECT_LE(stored.x + stored.w, 1920) << c.what;
        EXPECT_LE(stored.y + stored.h, 1080) << c.what;
    }
}

/*
 * Exercises engine services without a window: the settings store, folder lookup, text assets,
 * background tasks, random draws and the log. The settings tests share a fixture that gives a test
 * its own folder, and they prove that a value reached the disk by opening a second store on the
 * same path. The task tests run work on another thread through a headless driver, and the results
 * wait there until the next Step. Environment variables, the log sink and the debug switch belong
 * to the whole process, so the tests that change them put them back before they end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "engine/base/atomic_file.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/platform/headless/headless_driver.h"
#include "tests/support/dead_pid.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class EngineSettings : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() /
               ("tafl_settings_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a folder left by an earlier run is removed before this test
        // could read its settings.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "settings.json").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before a store opens it. Binary mode keeps them unchanged.
    void WriteRaw(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    fs::path dir_;
    std::string path_;
};

// The first store is gone before the second opens, so what the second returns must come from the
// file and not from memory.
TEST_F(EngineSettings, ValuesSurviveARestart) {
    {
        Settings s(path_);
        s.SetString("played_before", "true");
        // This is the smallest positive float. Writing it with too few digits, or flushing it to
        // zero, would fail the exact comparison below.
        s.SetFloat("music_volume", 1.401298e-45f);
        s.SetFloat("sfx_volume", 0.5f);
        // A deleted key must be gone from the file too, so after the restart the caller's default
        // of 0.25 comes back and not the old 0.5.
        s.DeleteKey("sfx_volume");
    }
    Settings s(path_);
    EXPECT_EQ(s.GetString("played_before"), "true");
    EXPECT_EQ(s.GetFloat("music_volume", 1), 1.401298e-45f);
    EXPECT_FALSE(s.HasKey("sfx_volume"));
    EXPECT_EQ(s.GetFloat("sfx_volume", 0.25f), 0.25f);
    // The wrong type reads as missing.
    EXPECT_EQ(s.GetFloat("played_before", 2), 2);
    EXPECT_EQ(s.GetString("music_volume", "x"), "x");
}

TEST_F(EngineSettings, CrashMidWriteLeavesTheOldFileAndOnlyTheDeadWritersTempIsCleaned) {
    {
        Settings s(path_);
        s.SetString("alias", "old");
    }
    // A crash between writing the temp file and the rename leaves it behind; a live writer's
    // temp is still being written.
    const std::string dead = AtomicTempPath(path_, tafl_test::DeadPid(), 0);
    // The parent process is a running process other than this one, so its id stands for a live
    // writer.
    const std::string live = AtomicTempPath(path_, ::getppid(), 0);
    WriteRaw(dead, "{\"alias\": \"new\", \"trunc");
    WriteRaw(live, "{\"alias\": \"ne");
    // Opening the store does the cleanup. Neither cut-off temp file may be read as settings, so
    // the alias is still "old".
    Settings s(path_);
    EXPECT_EQ(s.GetString("alias"), "old");
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(live));
    // Saving must still work while the live writer's temp file lies beside the settings file.
    s.SetString("alias", "newer");
    EXPECT_EQ(Settings(path_).GetString("alias"), "newer");
}

TEST_F(EngineSettings, StartsWhileAnotherStoreSavesNeitherSpoilNorSeeHalfItsFiles) {
    Settings(path_).SetString("kept", "yes");
    LogCapture log;
    std::atomic<bool> saving{true};
    // The thread uses the test's locals by reference, so it has to be joined before they go out of
    // scope.
    std::thread writer([&] {
        Settings other(path_);
        for (int i = 0; i < 60; ++i)
            other.SetFloat("n", static_cast<float>(i));
        // Cleared after the last save, so the loop below keeps opening stores for as long as the
        // writer is saving.
        saving = false;
    });
    int starts = 0;
    int lost = 0;
    while (saving) {
        ++starts;
        // The comparison binds tighter than +=, so this adds 1 for a start that did not find the
        // kept value and 0 otherwise.
        lost += Settings(path_).GetString("kept") != "yes";
    }
    writer.join();
    EXPECT_EQ(lost, 0) << "of " << starts << " starts";
    EXPECT_FALSE(log.Contains("not saved")) << "a start took the other store's temp file";
    // The writer counts from 0 to 59, so 59 shows that its last save was not lost.
    EXPECT_EQ(Settings(path_).GetFloat("n"), 59);
}

TEST_F(EngineSettings, DamagedFileIsKeptAsideLoggedAndTheStoreStartsEmpty) {
    // An object cut short, bytes that are not JSON, an array instead of an object, an empty file,
    // and a second value after a complete one.
    for (const char* damage : {"{\"alias\": \"x\"", "\x01\x02 garbage", "[1, 2]", "", "{} {}"}) {
        WriteRaw(path_, damage);
        LogCapture log;
        Settings s(path_);
        EXPECT_FALSE(s.HasKey("alias")) << damage;
        EXPECT_TRUE(
            log.Contains("Settings file " + path_ + " is damaged; kept as " + path_ + ".damaged"))
            << damage;
        // Each damage replaces the one kept before.
        std::ifstream kept(path_ + ".damaged", std::ios::binary);
        std::ostringstream bytes;
        bytes << kept.rdbuf();
        EXPECT_EQ(bytes.str(), damage);
        // The store must be usable again at once: a new save puts a readable file where the
        // damaged one was.
        s.SetFloat("x", 1);
        EXPECT_EQ(Settings(path_).GetFloat("x"), 1);
    }
}

// Neither "a" nor "b" exists beforehand, so the store has to create both levels by the time the
// first value is saved.
TEST_F(EngineSettings, MissingFolderIsCreated) {
    Settings s((dir_ / "a" / "b" / "settings.json").string());
    s.SetString("k", "v");
    EXPECT_EQ(Settings((dir_ / "a" / "b" / "settings.json").string()).GetString("k"), "v");
}

TEST(EnginePaths, ExplicitBeatsEnvironmentBeatsDefault) {
    ::setenv("TAFL_DATA_DIR", "/env/data", 1);
    EXPECT_EQ(ResolveDataDir("/opt", "/pref"), "/opt");
    EXPECT_EQ(ResolveDataDir("", "/pref"), "/env/data");
    ::setenv("TAFL_DATA_DIR", "", 1);
    // A variable that is set but empty counts as not set, so the default wins.
    EXPECT_EQ(ResolveDataDir("", "/pref"), "/pref");
    ::unsetenv("TAFL_DATA_DIR");
    EXPECT_EQ(ResolveDataDir("", "/pref"), "/pref");
    ::setenv("TAFL_ASSETS", "/env/assets", 1);
    EXPECT_EQ(ResolveAssetsDir("", "assets"), "/env/assets");
    ::unsetenv("TAFL_ASSETS");
}

TEST(EngineResources, TextAssetsByPathWithOrWithoutExtension) {
    const fs::path root = fs::temp_directory_path() / ("tafl_assets_" + std::to_string(::getpid()));
    fs::create_directories(root / "maps");
    std::ofstream(root / "maps" / "list.txt") << "Classic\nTablut\n";
    Resources resources(root.string());
    EXPECT_EQ(resources.LoadText("maps/list").value_or(""), "Classic\nTablut\n");
    EXPECT_EQ(resources.LoadText("maps/list.txt").value_or(""), "Classic\nTablut\n");
    std::string error;
    // The error argument is optional, as the calls above show. When it is given, the message has
    // to name the path that was asked for.
    EXPECT_FALSE(resources.LoadText("maps/none", &error));
    EXPECT_NE(error.find("maps/none"), std::string::npos);
    fs::remove_all(root);
}

TEST(EngineTasks, CompletionArrivesOnTheMainThreadAtTheNextFrame) {
    HeadlessDriver driver;
    TaskQueue& tasks = driver.GetEngine().Tasks();
    const auto main_id = std::this_thread::get_id();
    std::thread::id worker_id;
    std::optional<int> got;
    // A default thread id matches no running thread, so the last check fails if the callback never
    // ran.
    std::thread::id delivered_on;
    tasks.Run<int>(
        [&] {
            worker_id = std::this_thread::get_id();
            return 42;
        },
        [&](TaskResult<int> r) {
            delivered_on = std::this_thread::get_id();
            got = r.value;
        });
    // Waiting here also orders the threads: worker_id is written by the worker and read below only
    // after the work has ended.
    tasks.WaitIdle();
    EXPECT_FALSE(got);  // finished, but only a frame delivers it
    driver.Step();
    EXPECT_EQ(got, 42);
    EXPECT_NE(worker_id, main_id);
    EXPECT_EQ(delivered_on, main_id);
}

TEST(EngineTasks, ErrorsArriveAsResultsAndDeadOwnersGetNothing) {
    HeadlessDriver driver;
    TaskQueue& tasks = driver.GetEngine().Tasks();
    std::string error;
    // The exception is caught on the worker's side and arrives as the error text of the result, so
    // the callback still runs.
    tasks.Run<int>([]() -> int { throw std::runtime_error("search failed"); },
                   [&](TaskResult<int> r) { error = r.Ok() ? "" : r.error; });
    GameObject& owner = driver.GetScene().CreateObject("owner");
    bool called = false;
    tasks.Run<int>([] { return 1; }, [&](TaskResult<int>) { called = true; },
                   Ref<Trackable>(&owner));
    // Both results are ready before the owner is destroyed, so this covers an owner that dies
    // between the end of the work and its delivery.
    tasks.WaitIdle();
    driver.GetScene().DestroyImmediate(owner);
    driver.Step();
    EXPECT_EQ(error, "search failed");
    EXPECT_FALSE(called);
}

TEST(EngineTasks, ShutdownWithWorkInFlightIsSafe) {
    // Declared outside the driver's scope because the job may still read it while the driver shuts
    // down.
    std::atomic<bool> release{false};
    {
        HeadlessDriver driver;
        driver.GetEngine().Tasks().Run<int>(
            [&] {
                while (!release) {
                    std::this_thread::yield();
                }
                return 1;
            },
            [](TaskResult<int>) { ADD_FAILURE() << "delivered after shutdown"; });
        driver.GetEngine().Tasks().Run<int>([] { return 2; }, [](TaskResult<int>) {});
        // Set before the driver is destroyed at the closing brace. A shutdown that waits for its
        // jobs would hang if the first one kept spinning.
        release = true;
    }
    SUCCEED();
}

TEST(EngineRandom, SameSeedSameDrawsAndRangesHoldTheirEnds) {
    Random a(1234), b(1234);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
    }
    Random r(5);
    std::set<int> ints;
    for (int i = 0; i < 2000; ++i) {
        // Whole-number ranges leave out the upper end, so the draws are -2, -1, 0, 1 and 2, the
        // five values counted below. Float ranges may reach theirs.
        const int v = r.Range(-2, 3);
        EXPECT_GE(v, -2);
        EXPECT_LT(v, 3);
        ints.insert(v);
        const float f = r.Range(0.8f, 1.2f);
        EXPECT_GE(f, 0.8f);
        EXPECT_LE(f, 1.2f);
        const double d = r.NextDouble();
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
    EXPECT_EQ(ints.size(), 5u);
    // An empty range returns its lower end, even though the upper end is normally left out.
    EXPECT_EQ(r.Range(4, 4), 4);
    EXPECT_EQ(r.Range(3.0f, 3.0f), 3.0f);
}

TEST(EngineLog, LinesReachTheInstalledSink) {
    LogCapture outer;
    {
        // The newest capture takes the lines, and its destructor hands the sink back to the outer
        // one, which therefore never sees "Invalid move".
        LogCapture inner;
        Log::Write("Invalid move");
        EXPECT_EQ(inner.Lines(), std::vector<std::string>{"Invalid move"});
    }
    Log::Write("Not your piece");
    EXPECT_EQ(outer.Lines(), std::vector<std::string>{"Not your piece"});
}

TEST(EngineLog, DebugLinesReachOnlyWhoAsksForThem) {
    LogCapture normal;
    {
        LogCapture all(LogLevel::Debug);
        Log::Debug("Running AI ...");
        Log::Write("Invalid move");
        EXPECT_EQ(all.Lines(), (std::vector<std::string>{"Running AI ...", "Invalid move"}));
    }
    Log::Debug("Moves evaluated: 12");
    Log::Write("Not your piece");
    EXPECT_EQ(normal.Lines(), std::vector<std::string>{"Not your piece"});
}

TEST(EngineLog, WithoutASinkDebugLinesReachStderrOnlyWhenShown) {
    struct Case {
        bool shown;
        std::string expected;
    } cases[] = {{false, "normal\n"}, {true, "debug\nnormal\n"}};
    for (const Case& c : cases) {
        std::ostringstream captured;
        // With no sink installed the lines go to std::clog, so its buffer is swapped to read them.
        std::streambuf* const previous = std::clog.rdbuf(captured.rdbuf());
        Log::ShowDebug(c.shown);
        Log::Debug("debug");
        Log::Write("normal");
        Log::ShowDebug(false);
        // The old buffer must be back before captured is destroyed at the end of this pass, or
        // std::clog would write into a dead object.
        std::clog.rdbuf(previous);
        EXPECT_EQ(captured.str(), c.expected) << c.shown;
    }
    EXPECT_FALSE(Log::DebugShown());
}

}  // namespace
}  // namespace engine

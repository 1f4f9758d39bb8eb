/*
 * Checks WriteFileAtomically and its temp files in a scratch folder that the fixture makes and
 * removes around each test. One test lets threads replace a single file while the main thread
 * keeps reading it, and accepts only contents that one write could have left. The others plant
 * temp names or unusable targets, make the call, and compare what the folder then holds with what
 * should be there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/base/atomic_file.h"
#include "tests/support/dead_pid.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class EngineAtomicFile : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = tafl_test::ScratchDir("tafl_atomic");
        fs::create_directories(dir_);
        path_ = (dir_ / "settings.json").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteRaw(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no set order; sorting makes the lists comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
    std::string path_;
};

// Writer w's k-th file: one letter of its own, a length of its own.
std::string Payload(int writer, int k) {
    // k runs to 39 in the test, so lengths go from 20000 to 59000: writer 1's file for k = 2 is
    // 22000 times 'b'. A mix of two writes can show as a second letter or an odd length.
    return std::string(20000 + 1000 * static_cast<size_t>(k), static_cast<char>('a' + writer));
}

bool WholePayload(const std::string& text) {
    if (text == "start")
        return true;
    // The size test comes first: it keeps the unsigned subtraction from wrapping and text[0] from
    // being read on an empty file. A text of 20500 bytes fails on its remainder of 500.
    return text.size() >= 20000 && (text.size() - 20000) % 1000 == 0 &&
           text.find_first_not_of(text[0]) == std::string::npos;
}

TEST_F(EngineAtomicFile, WritersAtOnceEachLeaveAWholeFile) {
    WriteRaw(path_, "start");
    constexpr int kWriters = 3;
    constexpr int kWrites = 40;
    std::atomic<int> running{kWriters};
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // w is copied since the loop moves on; the shared locals can be captured by reference
        // because the threads are joined before they go.
        writers.emplace_back([&, w] {
            for (int k = 0; k < kWrites; ++k) {
                std::string error;
                if (!WriteFileAtomically(path_, Payload(w, k), &error))
                    ++failed;
            }
            --running;
        });
    }
    int reads = 0;
    int torn = 0;
    std::string example;
    while (running > 0) {
        const std::string text = Read(path_);
        ++reads;
        if (!WholePayload(text)) {
            ++torn;
            example = text.substr(0, 40);
        }
    }
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads, e.g. \"" << example << "\"";
    EXPECT_TRUE(WholePayload(Read(path_)));
    EXPECT_EQ(Names(), std::vector<std::string>{"settings.json"}) << "no temp file is left";
}

// All files are planted before the single call, so it has to pick out the dead writer's temps
// among those of live processes (this one and its parent), another target's temp and names that
// only resemble the pattern.
TEST_F(EngineAtomicFile, OnlyTempsOfDeadWritersAreRemoved) {
    const long dead = tafl_test::DeadPid();
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {fs::path(AtomicTempPath(path_, dead, 3)).filename().string(), true},
        {fs::path(AtomicTempPath(path_, dead, 0)).filename().string(), true},
        {fs::path(AtomicTempPath(path_, ::getppid(), 0)).filename().string(), false},
        {fs::path(AtomicTempPath(path_, ::getpid(), 1)).filename().string(), false},
        {fs::path(AtomicTempPath(path_ + "2", dead, 0)).filename().string(), false},
        {"settings.json", false},
        {"settings.json.tmp", false},
        {"settings.json.tmp.x.1", false},
        {"settings.json.tmp." + std::to_string(dead), false},
        {"settings.json.tmp." + std::to_string(dead) + ".1.bak", false},
        {"settings.json.tmp.0.1", false},
        {"settings.json.tmp.-1.1", false},
    };
    for (const Case& c : cases)
        WriteRaw((dir_ / c.name).string(), "{\"half");
    RemoveDeadWritersTemps(path_);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(dir_ / c.name), !c.removed) << c.name;
}

// The first path fails before a temp exists, as its folder is missing. The second fails at the
// rename, since a file cannot replace a directory, and by then there is a temp to clear away.
TEST_F(EngineAtomicFile, AFailedWriteSaysWhyAndLeavesNoTemp) {
    fs::create_directories(dir_ / "folder");
    struct Case {
        std::string path;
        std::string said;
    } cases[] = {
        {(dir_ / "missing" / "settings.json").string(), "cannot create"},
        {(dir_ / "folder").string(), "cannot rename"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(c.path, "{}", &error)) << c.path;
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

}  // namespace
}  // namespace engine

/*
 * Checks that FolderLock takes a folder in its constructor and gives it up when it is destroyed or
 * its process dies. The tests look at the object's state and at the pid in the folder's "lock"
 * file. That file outlives the lock, so its presence alone does not mean that the folder is taken.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/base/folder_lock.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class EngineFolderLock : public testing::Test {
  protected:
    void SetUp() override { dir_ = tafl_test::ScratchDir("tafl_lock"); }
    void TearDown() override { fs::remove_all(dir_); }
    long PidInFile() const {
        std::ifstream in(dir_ / "lock");
        // Stays 0, which is no holder's pid, when the file is missing or holds no number.
        long pid = 0;
        in >> pid;
        return pid;
    }
    fs::path dir_;
};

TEST_F(EngineFolderLock, ASecondTakerLearnsTheHolderUntilItLetsGo) {
    std::optional<FolderLock> first(std::in_place, dir_.string());
    ASSERT_EQ(first->GetState(), FolderLock::State::Held) << first->Error();
    EXPECT_EQ(PidInFile(), ::getpid());
    {
        // Both takers are in one process, and the second must still be refused; POSIX record locks
        // alone would let it in.
        const FolderLock second(dir_.string());
        EXPECT_EQ(second.GetState(), FolderLock::State::InUse);
        EXPECT_EQ(second.Holder(), ::getpid());
    }
    first.reset();
    EXPECT_TRUE(fs::exists(dir_ / "lock")) << "the file stays for the next taker";
    const FolderLock third(dir_.string());
    EXPECT_EQ(third.GetState(), FolderLock::State::Held);
}

TEST_F(EngineFolderLock, TheLockOfAKilledHolderDoesNotBlock) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through the pipe once it has tried for the lock, then sleeps. SIGKILL ends
    // it without running the destructor, so no code of its own releases the lock.
    if (child == 0) {
        const FolderLock held(dir_.string());
        const char state = held.GetState() == FolderLock::State::Held ? 'h' : 'x';
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &state, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(state, 'h');
    {
        const FolderLock taken(dir_.string());
        EXPECT_EQ(taken.GetState(), FolderLock::State::InUse);
        EXPECT_EQ(taken.Holder(), child);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(PidInFile(), child) << "the dead holder's pid is still written";
    // waitpid has returned, so the holder is gone and its pid in the file must not count.
    const FolderLock mine(dir_.string());
    EXPECT_EQ(mine.GetState(), FolderLock::State::Held) << mine.Error();
    EXPECT_EQ(PidInFile(), ::getpid());
}

TEST_F(EngineFolderLock, AMissingFolderIsMadeAndAnImpossibleOneSaysWhy) {
    const FolderLock made((dir_ / "a" / "b").string());
    EXPECT_EQ(made.GetState(), FolderLock::State::Held) << made.Error();
    EXPECT_TRUE(fs::exists(dir_ / "a" / "b" / "lock"));
    // A plain file stands where a folder is needed, so "sub" cannot be made below it.
    std::ofstream(dir_ / "file") << "x";
    const FolderLock impossible((dir_ / "file" / "sub").string());
    EXPECT_EQ(impossible.GetState(), FolderLock::State::Failed);
    EXPECT_NE(impossible.Error().find("cannot open " + (dir_ / "file" / "sub" / "lock").string()),
              std::string::npos)
        << impossible.Error();
}

}  // namespace
}  // namespace engine

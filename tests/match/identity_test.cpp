/*
 * Starts the game through MatchHarness on a scratch folder and checks how the identity is kept in
 * the file `id` there: created once, read back unchanged, accepted when empty, replaced in memory
 * when unreadable, and left alone offline. Each test prepares the folder first, since the harness
 * settles the identity while it is constructed, and then compares `Gm().uuid` with the file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/match/match_harness.h"

namespace fs = std::filesystem;

namespace {

// 8-4-4-4-12 lower-case hexadecimal digits.
bool IsGuidText(const std::string& text) {
    if (text.size() != 36)
        return false;
    // The groups put dashes at 8, 13 (8 + 1 + 4), 18 and 23, and the last twelve digits fill 24 to
    // 35.
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

class Identity : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tafl_identity_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted run may have left, or a first start would find an old identity.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    GameSceneOptions Online(bool on = true) const { return {on, dir_.string(), false}; }
    std::string IdPath() const { return (dir_ / "id").string(); }
    std::string ReadId() const {
        std::ifstream in(IdPath(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
};

}  // namespace

TEST_F(Identity, FirstStartCreatesItAndLaterStartsReadItUnchanged) {
    std::string first;
    {
        // The inner scope ends the first run, so the second harness can know the identity only
        // from the file.
        MatchHarness h(Online());
        first = h.Gm().uuid;
        EXPECT_TRUE(IsGuidText(first)) << first;
        EXPECT_EQ(ReadId(), first) << "no line end";
    }
    MatchHarness again(Online());
    EXPECT_EQ(again.Gm().uuid, first);
}

TEST_F(Identity, AnEmptyFileGivesAnEmptyIdentity) {
    std::ofstream(IdPath()).close();
    MatchHarness h(Online());
    EXPECT_EQ(h.Gm().uuid, "");
    EXPECT_EQ(ReadId(), "");
}

TEST_F(Identity, AnUnreadableFileIsLoggedAndPlayGoesOn) {
    fs::create_directories(IdPath());  // a folder where the file should be
    engine::LogCapture log;
    MatchHarness h(Online());
    EXPECT_EQ(h.Gm().uuid.size(), 36u) << "an identity of this run only";
    EXPECT_TRUE(log.Contains("Cannot read the identity file"));
    EXPECT_TRUE(fs::is_directory(IdPath())) << "left as it was";
    EXPECT_EQ(h.Gm().state, GameManager::PlayerState::Menu);
}

TEST_F(Identity, OfflineTheIdentityIsNeverTouched) {
    MatchHarness h(Online(false));
    EXPECT_FALSE(fs::exists(IdPath()));
    EXPECT_EQ(h.Gm().uuid, "");
}

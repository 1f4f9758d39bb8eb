#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "tests/match/match_harness.h"

namespace fs = std::filesystem;

namespace {

class Identity : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tafl_identity_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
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
        MatchHarness h(Online());
        first = h.Gm().uuid;
        EXPECT_TRUE(
            std::regex_match(first, std::regex("[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}")))
            << first;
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

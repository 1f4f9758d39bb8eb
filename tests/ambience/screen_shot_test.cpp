// Screenshots of the board: the file name, the block cut out for the board, and the file
// written when the key I goes down in a whole game scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "boards/components/maps.h"
#include "engine/core/camera.h"
#include "engine/core/keys.h"
#include "engine/core/log.h"
#include "engine/gfx/texture.h"
#include "engine/platform/headless/headless_driver.h"
#include "match/game_manager.h"
#include "presentation/visuals_manager.h"
#include "rules/components/board_manager.h"
#include "scene/game_scene.h"
#include "ui/ambience/alert_manager.h"
#include "ui/screen_shot.h"
#include "ui/ui_manager.h"

namespace fs = std::filesystem;

namespace {

TEST(ScreenShot, FileNameIsShotThenLocalDateAndTime) {
    std::tm t{};
    t.tm_year = 2025 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 31;
    t.tm_hour = 14;
    t.tm_min = 25;
    t.tm_sec = 30;
    EXPECT_EQ(ScreenShot::FileName(t), "shot_20250131T142530.png");
    t.tm_mon = 8;
    t.tm_mday = 3;
    t.tm_hour = 7;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_EQ(ScreenShot::FileName(t), "shot_20250903T070509.png");
}

TEST(ScreenShot, CropBlockRoundsHalvesToEvenScalesAndClipsToThePicture) {
    const struct {
        engine::Vec2 a, b;
        int scale;
        engine::Vec2i image;
        engine::RectI block;
    } cases[] = {
        {{10.4f, 20.6f}, {110.4f, 220.6f}, 1, {200, 300}, {10, 21, 100, 200}},
        {{10.4f, 20.6f}, {110.4f, 220.6f}, 2, {400, 600}, {20, 42, 200, 400}},
        // Halves go to the even neighbour: 2.5 -> 2, 3.5 -> 4.
        {{2.5f, 3.5f}, {102.5f, 103.5f}, 1, {200, 200}, {2, 4, 100, 100}},
        // Left of and below the picture: cut at its edges.
        {{-20, -10}, {80, 90}, 1, {200, 200}, {0, 0, 80, 90}},
        // Past the right and the top: clipped to the picture.
        {{150, 120}, {350, 320}, 1, {200, 200}, {150, 120, 50, 80}},
        {{150, 120}, {350, 320}, 2, {400, 400}, {300, 240, 100, 160}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " x" << c.scale);
        EXPECT_EQ(ScreenShot::CropBlock(c.a, c.b, c.scale, c.image), c.block);
    }
}

// The whole game with a 9 x 9 board framed by the camera, and a screenshot component whose
// picture of the screen is a test pattern: each pixel tells where it is.
class BoardShot : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tafl_shot_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "shots");
        engine::Engine& engine = driver_.GetEngine();
        engine.OpenSettings((dir_ / "data").string());
        engine.GetSettings()->SetString("played_before", "true");
        // The folder is a stored setting.
        engine.GetSettings()->SetString("screenshot_path", (dir_ / "shots").string() + "/");
        BuildGameScene(engine, GameSceneOptions{false, (dir_ / "data").string(), false});
        // The game's own, with a picture of the screen the headless platform cannot take.
        shot_ = driver_.GetScene().FindComponent<ScreenShot>();
        ASSERT_NE(shot_, nullptr);
        shot_->capture = [this](int scale) {
            const engine::Vec2i screen = driver_.GetPlatform().ScreenSize();
            auto t = std::make_shared<engine::Texture>(screen.x * scale, screen.y * scale);
            for (int y = 0; y < t->Height(); ++y) {
                for (int x = 0; x < t->Width(); ++x) {
                    t->SetPixel(x, y,
                                engine::Color::FromRgba8(
                                    static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y % 256),
                                    static_cast<uint8_t>(x / 256 * 16 + y / 256), 255));
                }
            }
            return t;
        };
        driver_.Step();
        ASSERT_EQ(shot_->output_path, (dir_ / "shots").string() + "/");
        GameManager& gm = *GameManager::instance;
        gm.mode = GameManager::GameMode::Local;
        board_ = Maps::instance->GetMap("Tablut");
        ASSERT_TRUE(board_);
        ASSERT_EQ(board_->width, 9);
        gm.ToGame(board_, 0, 0);
        driver_.RunFor(2);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The block from the camera's own numbers: its centre, its half height in world units,
    // and the screen; not through its conversions.
    engine::RectI Expected(int scale) {
        const engine::Camera& cam = *engine::Camera::Main();
        const engine::Vec2i screen = driver_.GetPlatform().ScreenSize();
        const double ppu = screen.y / (2.0 * cam.orthographic_size);
        const engine::Vec3 c = cam.GetTransform().Position();
        const double left = (-0.25 - c.x) * ppu + screen.x / 2.0;
        const double bottom = (-0.25 - c.y) * ppu + screen.y / 2.0;
        const double size = 9.5 * ppu;
        engine::RectI r{static_cast<int>(std::nearbyint(left)) * scale,
                        static_cast<int>(std::nearbyint(bottom)) * scale,
                        static_cast<int>(std::nearbyint(size)) * scale,
                        static_cast<int>(std::nearbyint(size)) * scale};
        // The margin may reach past the sides of a portrait screen: cut there.
        if (r.x < 0) {
            r.w += r.x;
            r.x = 0;
        }
        r.w = std::min(r.w, screen.x * scale - r.x);
        return r;
    }

    fs::path Saved() const {
        for (const auto& entry : fs::directory_iterator(dir_ / "shots")) {
            return entry.path();
        }
        return {};
    }

    engine::HeadlessDriver driver_{
        {1080, 1920}, 1.0 / 60.0, std::string(TAFL_SOURCE_DIR) + "/assets"};
    fs::path dir_;
    ScreenShot* shot_ = nullptr;
    Tafl::BoardPtr board_;
};

TEST_F(BoardShot, KeyISavesTheBoardWithAQuarterSquareAroundIt) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        shot_->scale = scale;
        fs::remove_all(dir_ / "shots");
        fs::create_directories(dir_ / "shots");
        engine::LogCapture log;
        driver_.Key(engine::keys::Letter('i'));
        const fs::path file = Saved();
        ASSERT_FALSE(file.empty());
        const std::string name = file.filename().string();
        EXPECT_EQ(name.rfind("shot_", 0), 0u) << name;
        EXPECT_EQ(name.size(), std::string("shot_20250131T142530.png").size()) << name;
        EXPECT_EQ(name[13], 'T') << name;
        EXPECT_TRUE(log.Contains("Screenshot save to: " + shot_->output_path + name));

        std::string error;
        const auto png = engine::Texture::LoadPng(file.string(), &error);
        ASSERT_NE(png, nullptr) << error;
        const engine::RectI block = Expected(scale);
        // The board fills the portrait screen's width: its margin is cut at the sides, and
        // there is room above and below.
        ASSERT_GT(block.y, 0);
        EXPECT_EQ(png->Width(), block.w);
        EXPECT_EQ(png->Height(), block.h);
        // Its corners are the pattern's pixels at the block's corners, fully opaque.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{block.w - 1, block.h - 1}}) {
            const engine::Color c = png->GetPixel(x, y);
            EXPECT_NEAR(c.r * 255, (block.x + x) % 256, 0.5f);
            EXPECT_NEAR(c.g * 255, (block.y + y) % 256, 0.5f);
            EXPECT_FLOAT_EQ(c.a, 1);
        }
    }
}

TEST_F(BoardShot, WithoutCroppingTheWholeScreenIsSaved) {
    shot_->crop_board = false;
    driver_.Key(engine::keys::Letter('i'));
    std::string error;
    const auto png = engine::Texture::LoadPng(Saved().string(), &error);
    ASSERT_NE(png, nullptr) << error;
    EXPECT_EQ(png->Size(), (engine::Vec2i{1080, 1920}));
}

TEST_F(BoardShot, AMissingFolderIsMade) {
    shot_->output_path = (dir_ / "new" / "folder").string() + "/";
    driver_.Key(engine::keys::Letter('i'));
    EXPECT_EQ(fs::directory_iterator(dir_ / "new" / "folder")->path().extension(), ".png");
}

TEST_F(BoardShot, AFailedWriteIsLoggedWithTheReasonAndTheGameGoesOn) {
    // A folder that cannot be made: a plain file stands in its way.
    std::ofstream(dir_ / "plain file") << "x";
    shot_->output_path = (dir_ / "plain file" / "shots").string() + "/";
    engine::LogCapture log;
    driver_.Key(engine::keys::Letter('i'));
    driver_.Step();
    bool reported = false;
    for (const std::string& line : log.Lines()) {
        reported |= line.find("Screenshot not saved to " + shot_->output_path) == 0 &&
                    line.find("Not a directory") != std::string::npos;
    }
    EXPECT_TRUE(reported);
    EXPECT_FALSE(log.Contains("Screenshot save to:"));
    EXPECT_TRUE(driver_.GetEngine().Running());
}

TEST_F(BoardShot, TheDicesAlertsReachTheBoardVisuals) {
    ASSERT_TRUE(VisualsManager::instance);
    ASSERT_TRUE(UIManager::instance && UIManager::instance->dice);
    engine::GameObject* dice = UIManager::instance->dice.Get();
    dice->SetActive(true);
    driver_.Step();
    engine::LogCapture log;
    // An alert the board visuals do not know is logged by them, joined to the dice's name.
    dice->SendMessage("Alerts", "wobbled");
    EXPECT_TRUE(log.Contains("dice_wobbled not a known message"));
}

}  // namespace

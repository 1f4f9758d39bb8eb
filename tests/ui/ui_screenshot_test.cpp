// The menu and the set-up screen drawn by the offscreen renderer in portrait and landscape,
// written to PNG files for a look (copies in /tmp/shots).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "boards/components/maps.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/gfx/texture.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/toggle.h"
#include "match/game_manager.h"
#include "rules/components/board_manager.h"
#include "scene/game_scene.h"
#include "scene/ui_art/palette.h"
#include "scene/ui_art/screens.h"
#include "scene/ui_art/ui_behaviours.h"
#include "tests/ui/ui_test_scene.h"
#include "ui/game_settings.h"
#include "ui/replay_screen.h"
#include "ui/saved_games.h"
#include "ui/ui_manager.h"

namespace {

struct Shot {
    const char* name;
    engine::Vec2i size;
};

class UiScreenshot : public testing::TestWithParam<Shot> {
  protected:
    void SetUp() override {
        std::string error;
        platform_ = engine::CreateSdlOffscreenPlatform(GetParam().size, &error);
        ASSERT_TRUE(platform_) << error;
        engine_ =
            std::make_unique<engine::Engine>(*platform_, std::string(TAFL_SOURCE_DIR) + "/assets");
        engine_->OpenSettings(dir_.Path().string());
        engine_->GetSettings()->SetString("played_before", "true");
        // The whole game scene, so the previews have the board's icons.
        BuildGameScene(*engine_, GameSceneOptions{false, dir_.Path().string(), false});
        Frames(3);
    }
    void TearDown() override {
        engine_.reset();
        platform_.reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine_->Frame();
        }
    }
    std::shared_ptr<engine::Texture> Save(const std::string& what) {
        auto shot = engine_->CaptureScreen();
        EXPECT_TRUE(shot);
        if (!shot) {
            return nullptr;
        }
        const std::string file = "ui_" + what + "_" + GetParam().name + ".png";
        std::string error;
        EXPECT_TRUE(shot->WritePng(file, &error)) << error;
        std::error_code ignored;
        std::filesystem::create_directories("/tmp/shots", ignored);
        shot->WritePng("/tmp/shots/" + file, &error);
        return shot;
    }
    // A pixel by screen position (top-left origin) of a bottom-up capture.
    static engine::Color At(const engine::Texture& shot, float fx, float fy) {
        const int x = static_cast<int>(fx * static_cast<float>(shot.Width() - 1));
        const int y = static_cast<int>(fy * static_cast<float>(shot.Height() - 1));
        return shot.GetPixel(x, shot.Height() - 1 - y);
    }
    static void ExpectNear(engine::Color actual, engine::Color expected, float tolerance) {
        EXPECT_NEAR(actual.r, expected.r, tolerance);
        EXPECT_NEAR(actual.g, expected.g, tolerance);
        EXPECT_NEAR(actual.b, expected.b, tolerance);
    }

    TempDir dir_;
    std::unique_ptr<engine::Platform> platform_;
    std::unique_ptr<engine::Engine> engine_;
};

TEST_P(UiScreenshot, MenuAndSetUpScreen) {
    auto menu = Save("menu");
    ASSERT_TRUE(menu);
    // Night sky at the top edge, a gold menu button in the middle column.
    const engine::Color sky = At(*menu, 0.5f, 0.01f);
    EXPECT_LT(sky.r + sky.g + sky.b, 0.8f);

    GameManager::instance->ToSettings("AI");
    Frames(2);
    auto setup = Save("setup");
    ASSERT_TRUE(setup);
    // The parchment card sits in the middle; the dimmed menu shows around it.
    ExpectNear(At(*setup, 0.5f, 0.5f - 0.3f * 1040.0f / static_cast<float>(GetParam().size.y)),
               UiPalette::kParchment, 0.12f);

    UIManager::instance->HideModals();
    UIManager::instance->ToggleRules(true);
    Frames(2);
    Save("rules");

    UIManager::instance->HideModals();
    GameManager::instance->ToSettings("AI");
    Frames(2);
    UIManager::instance->settingsUI->GetComponent<GameSettings>()->SwitchPage(1);
    Frames(2);
    Save("setup_rules");
}

TEST_P(UiScreenshot, MatchWithTheTurnBannerAndTheResignQuestion) {
    GameManager::instance->ToSettings("Local");
    Frames(2);
    auto* settings = UIManager::instance->settingsUI->GetComponent<GameSettings>();
    settings->Begin();
    UIManager::instance->ToggleSettings(false);
    // The banner as it stands while shown (frames here take real time, so it is set, not
    // waited for).
    UIManager::instance->team_turn->GetComponent<engine::Image>()->color = engine::Color::White();
    UIManager::instance->team_turn_text->text = GameManager::instance->GetTeamName(0);
    UIManager::instance->team_turn_text->color = engine::Color::Black();
    Frames(2);
    Save("match");
    UIManager::instance->ToggleResign(true);
    Frames(2);
    Save("resign");
    UIManager::instance->ToggleResign(false);
    GameManager::instance->Resign();
    Frames(2);
    Save("result");
    UIManager::instance->game_finished->GetComponent<ResultFold>()->Fold(true);
    Frames(2);
    Save("result_folded");
}

// A hint on the board between two players: the framed dot on the square of arrival is drawn
// over the board in the hint's blue.
TEST_P(UiScreenshot, AHintMarkedOnTheBoard) {
    setenv("TAFL_AI_MOVETIME_MS", "40", 1);
    GameManager::instance->ToSettings("Local");
    Frames(2);
    UIManager::instance->settingsUI->GetComponent<GameSettings>()->Begin();
    UIManager::instance->ToggleSettings(false);
    GameManager::instance->AskHint();
    for (int i = 0; i < 50 && GameManager::instance->HintThinking(); ++i) {
        engine_->Tasks().WaitIdle();
        Frames(1);
    }
    unsetenv("TAFL_AI_MOVETIME_MS");
    ASSERT_FALSE(GameManager::instance->HintThinking());
    engine::GameObject* to = engine_->GetScene().Find("Hint To");
    ASSERT_NE(to, nullptr);
    // Until the camera's glide onto the board has ended.
    engine::Vec2 spot{-1, -1};
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        const engine::Vec2 now =
            engine::Camera::Main()->WorldToScreen(to->GetTransform().Position());
        if (std::abs(now.x - spot.x) < 0.25f && std::abs(now.y - spot.y) < 0.25f)
            break;
        spot = now;
    }
    auto shot = Save("hint");
    ASSERT_TRUE(shot);
    const engine::Vec2i size = GetParam().size;
    const engine::Color dot = At(*shot, spot.x / float(size.x - 1), spot.y / float(size.y - 1));
    EXPECT_GT(dot.b, 0.6f);
    EXPECT_GT(dot.b, dot.r + 0.3f);
}

// Online screens as they stand without a server, and a match with the opponent's label; the
// scene is offline, so the screens are set as the match controller would set them.
TEST_P(UiScreenshot, OnlineWaitsWithoutAServerAndTheOpponentsLabel) {
    UIManager& ui = *UIManager::instance;
    const std::string problem = "Cannot reach the server. Retrying in 4 s";
    ui.ShowAliasUI();
    ui.ShowConnection(problem, true);
    Frames(2);
    Save("alias_offline");
    EXPECT_TRUE(ui.alias_retry->ActiveInHierarchy());
    ui.CancelAlias();

    GameManager::instance->state = GameManager::PlayerState::Queue;
    ui.Loading("Searching ...");
    ui.ShowConnection(problem, true);
    Frames(2);
    Save("queue_offline");
    EXPECT_EQ(ui.loading_text->text, problem);
    ui.LoadingFinished(true);
    GameManager::instance->state = GameManager::PlayerState::Menu;

    GameManager::instance->ToSettings("Local");
    Frames(2);
    ui.settingsUI->GetComponent<GameSettings>()->Begin();
    ui.ToggleSettings(false);
    ui.ShowOpponent("Opponent: Þórunn", "Opponent disconnected, waiting 42 s");
    Frames(2);
    auto match = Save("match_opponent");
    ASSERT_TRUE(match);
    // Light letters on the dark top band, between the corner buttons; on a wide screen at the
    // top of the left column.
    const engine::Vec2i size = GetParam().size;
    const bool wide = size.x > size.y;
    const float height = static_cast<float>(size.y);
    const float scale = height / (wide ? 1080.0f : 1920.0f);
    const float x0 = wide ? 20 * scale / static_cast<float>(size.x) : 0.42f;
    const float x1 = wide ? 400 * scale / static_cast<float>(size.x) : 0.58f;
    const float y0 = (wide ? 40 : 20) * scale;
    float brightest = 0;
    for (float y = y0; y < y0 + 100 * scale; y += 4) {
        for (float x = x0; x < x1; x += 0.002f) {
            const engine::Color c = At(*match, x, y / height);
            brightest = std::max(brightest, c.r + c.g + c.b);
        }
    }
    EXPECT_GT(brightest, 2.4f);
}

// Options with the board's look: coordinates on, the usual palette, as a first start has them.
TEST_P(UiScreenshot, OptionsShowTheBoardsLook) {
    UIManager& ui = *UIManager::instance;
    ui.ToggleOptions(true);
    Frames(2);
    Save("options");
    engine::Transform& card = ui.options->GetTransform();
    auto toggle = [&card](const std::string& path) {
        return card.Find(path)->GetGameObject().GetComponent<engine::Toggle>();
    };
    EXPECT_TRUE(toggle("Coordinates row/Coordinates")->IsOn());
    EXPECT_FALSE(toggle("Colour Blind row/Colour Blind")->IsOn());
    ui.ToggleOptions(false);
}

// The saved games from the menu, and one of them replayed to its end: the board shows through
// where the menu was, the list and the replay's controls beside or below it.
TEST_P(UiScreenshot, SavedGamesAndAReplayOfOne) {
    const std::filesystem::path games = dir_.Path() / "games";
    std::filesystem::create_directories(games);
    std::ofstream(games / "2026-12-24-120000.txt")
        << "[Map \"Brandubh\"]\n[Attacker \"Ann\"]\n[Defender \"Computer\"]\n"
           "[Result \"*\"]\n\n1. b4-b1 e4-e2 2. f4-f2 d5-f5 3. d6-e6\n";
    OpenSavedGames(engine_->GetScene());
    Frames(2);
    Save("saved_games");
    engine::Transform* ui =
        engine_->GetScene().Find("UI") ? &engine_->GetScene().Find("UI")->GetTransform() : nullptr;
    ASSERT_NE(ui, nullptr);
    auto* saved = ui->Find("Saved Games")->GetGameObject().GetComponent<SavedGames>();
    auto* replay = ui->Find("Replay")->GetGameObject().GetComponent<ReplayScreen>();
    saved->Pick(0);
    ASSERT_TRUE(replay->GetGameObject().ActiveSelf()) << saved->status->text;
    replay->Last();
    replay->Previous();
    Frames(3);
    auto shot = Save("replay");
    ASSERT_TRUE(shot);
    // An empty square (e3) is lit, not the menu's night sky.
    const engine::Camera& cam = *engine::Camera::Main();
    const engine::Vec2 centre = cam.WorldToScreen({4.5f, 2.5f, 0});
    const engine::Color c = At(*shot, centre.x / static_cast<float>(GetParam().size.x),
                               centre.y / static_cast<float>(GetParam().size.y));
    EXPECT_GT(c.r + c.g + c.b, 0.9f);
}

INSTANTIATE_TEST_SUITE_P(Screens, UiScreenshot,
                         testing::Values(Shot{"portrait", {1080, 1920}},
                                         Shot{"landscape", {1920, 1080}}),
                         [](const testing::TestParamInfo<Shot>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace

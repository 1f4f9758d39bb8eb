// Keys on the screens: "i" takes a picture only while a match's board is shown, into the data
// folder's screenshots/, and typing in the alias field never reaches that shortcut.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "boards/components/maps.h"
#include "engine/core/keys.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/texture.h"
#include "engine/ui/label.h"
#include "engine/ui/text_field.h"
#include "match/game_manager.h"
#include "tests/ui/ui_test_scene.h"
#include "ui/screen_shot.h"
#include "ui/ui_manager.h"

namespace fs = std::filesystem;

namespace {

using engine::keys::kBackspace;
using engine::keys::kEscape;
using engine::keys::Letter;

class UiKeys : public testing::Test {
  protected:
    // The whole game on a small screen, with a picture of it the headless platform cannot
    // take: a plain grey image.
    void Open(bool played_before) {
        scene_ = std::make_unique<UiTestScene>(dir_.Path(), played_before, engine::Vec2i{360, 640},
                                               /*whole_game=*/true);
        shot_ = scene_->Driver().GetScene().FindComponent<ScreenShot>();
        ASSERT_NE(shot_, nullptr);
        shot_->capture = [](int scale) {
            auto t = std::make_shared<engine::Texture>(360 * scale, 640 * scale);
            for (int y = 0; y < t->Height(); ++y) {
                for (int x = 0; x < t->Width(); ++x) {
                    t->SetPixel(x, y, {0.5f, 0.5f, 0.5f, 1});
                }
            }
            return t;
        };
    }
    // A key as a keyboard sends it: the key and, for a character, its text in one frame.
    void Press(int32_t key, const std::string& text = "") {
        scene_->Driver().GetPlatform().Key(key);
        if (!text.empty()) {
            scene_->Driver().GetPlatform().Type(text);
        }
        scene_->Driver().Step();
    }
    void PressIEscapeBackspace() {
        Press(Letter('i'), "i");
        Press(kEscape);
        Press(kBackspace);
        scene_->Driver().Step();
    }
    fs::path Folder() const { return dir_.Path() / "screenshots"; }
    int Shots() const {
        std::error_code ignored;
        int n = 0;
        for (auto it = fs::directory_iterator(Folder(), ignored); it != fs::directory_iterator();
             ++it) {
            ++n;
        }
        return n;
    }
    void ExpectNoShot(const engine::LogCapture& log) {
        EXPECT_EQ(Shots(), 0);
        for (const std::string& line : log.Lines()) {
            EXPECT_EQ(line.find("Screenshot"), std::string::npos) << line;
        }
        EXPECT_FALSE(scene_->Shown("Screenshot Notice"));
        EXPECT_TRUE(scene_->Driver().GetEngine().Running());
    }

    TempDir dir_;
    std::unique_ptr<UiTestScene> scene_;
    ScreenShot* shot_ = nullptr;
};

TEST_F(UiKeys, FirstStartDialogAndMenuTakeNoPicture) {
    for (bool played_before : {false, true}) {
        SCOPED_TRACE(played_before ? "the menu" : "the first-start dialog");
        Open(played_before);
        ASSERT_EQ(scene_->Shown("Question"), !played_before);
        engine::LogCapture log;
        PressIEscapeBackspace();
        ExpectNoShot(log);
        EXPECT_TRUE(scene_->Shown("Menu"));
    }
}

TEST_F(UiKeys, TypingAnAliasWithAnIGoesIntoTheFieldOnly) {
    Open(true);
    scene_->Ui().ShowAliasUI();
    scene_->Driver().Step();
    auto& field = scene_->Get<engine::TextField>("Alias/Card/Field");
    EXPECT_TRUE(field.IsFocused()) << "the panel's field takes the keys as it opens";
    scene_->Tap("Alias/Card/Field");
    ASSERT_TRUE(field.IsFocused());
    engine::LogCapture log;
    for (char c : std::string("Alice")) {
        Press(Letter(c), std::string(1, c));
    }
    Press(kBackspace);
    EXPECT_EQ(field.Text(), "Alic");
    // "i" goes in, Backspace takes it out again.
    PressIEscapeBackspace();
    EXPECT_EQ(field.Text(), "Alic");
    ExpectNoShot(log);
}

TEST_F(UiKeys, AShotInAMatchLandsInTheDataFoldersScreenshotsAndIsShown) {
    Open(true);
    scene_->Gm().mode = GameManager::GameMode::Local;
    scene_->Gm().ToGame(scene_->Catalogue().GetMap("Brandubh"), 0, 0);
    scene_->Driver().RunFor(1);
    ASSERT_FALSE(fs::exists(Folder()));
    engine::LogCapture log;
    Press(Letter('i'), "i");
    ASSERT_EQ(Shots(), 1);
    const fs::path file = fs::directory_iterator(Folder())->path();
    EXPECT_EQ(file.filename().string().rfind("shot_", 0), 0u);
    EXPECT_TRUE(log.Contains("Screenshot save to: " + file.string()));
    ASSERT_TRUE(scene_->Shown("Screenshot Notice"));
    EXPECT_EQ(scene_->Get<engine::Label>("Screenshot Notice/Text").text,
              "Screenshot saved: " + file.string());
    scene_->Driver().RunFor(shot_->notice_seconds + 0.1);
    EXPECT_FALSE(scene_->Shown("Screenshot Notice"));

    // Back on the menu the last match's board model is still there, but not on the screen.
    scene_->Gm().ToMenu();
    scene_->Ui().HideModals();
    fs::remove(file);
    scene_->Driver().Step();
    engine::LogCapture on_menu;
    PressIEscapeBackspace();
    ExpectNoShot(on_menu);
}

}  // namespace

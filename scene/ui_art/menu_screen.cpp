/*
 * Builds the main menu: a sky and scenery that stand still, and a column of buttons that slides in
 * over them. BuildMenuScreen puts an animator and the music component on the menu's root object,
 * and the slide moves only the child called "Content". The button rows are placed by a running y,
 * so their order in the code is their order on screen. The handlers go to UIManager, to
 * GameManager if there is one, or to the saved games screen. The menu is not switched off here.
 */
#include <memory>

#include "engine/core/animator.h"
#include "engine/core/scene.h"
#include "match/game_manager.h"
#include "scene/ui_art/palette.h"
#include "scene/ui_art/screens.h"
#include "scene/ui_art/ui_behaviours.h"
#include "scene/ui_art/widgets.h"
#include "ui/match_controls.h"
#include "ui/sound_manager.h"
#include "ui/ui_manager.h"

using UiSprites::ButtonStyle;
using Widgets::Spot;

namespace {

// The menu music runs while the menu is shown.
class MenuMusic : public engine::Component {
  protected:
    void Start() override {
        // Set even when there is no SoundManager yet, so that showing the menu again later can
        // still start the music.
        started_ = true;
        if (SoundManager::instance) {
            SoundManager::instance->PlayMenu();
        }
    }
    // Does nothing before Start has run, so the first showing does not ask for the music twice.
    // After that, hiding the menu stops the music and showing it again restarts it.
    void OnEnable() override {
        if (started_ && SoundManager::instance) {
            SoundManager::instance->PlayMenu();
        }
    }
    void OnDisable() override {
        if (started_ && SoundManager::instance) {
            SoundManager::instance->StopMenu();
        }
    }

  private:
    bool started_ = false;
};

std::shared_ptr<const engine::AnimatorController> SlideInController() {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "SlideIn";
    clip->length = 0.6f;
    engine::AnimationTrack track;
    // The path names a child of the object that carries the animator, so it must match the
    // "Content" group made in BuildMenuScreen.
    track.path = "Content";
    track.property = engine::AnimationTrack::Property::Position;
    // The column comes from 1400 units to the left, overshoots its place by 40 at 0.42 s and
    // settles at 0 by 0.6 s.
    track.keys = {engine::AnimationKey::Vector(0, {-1400, 0, 0}),
                  engine::AnimationKey::Vector(0.42f, {40, 0, 0}),
                  engine::AnimationKey::Vector(0.6f, {0, 0, 0})};
    clip->tracks.push_back(track);
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddClip(clip);
    controller->triggers["SlideIn"] = "SlideIn";
    return controller;
}

// Opens the settings for the given mode; without a GameManager the press does nothing.
void Go(const char* mode) {
    if (GameManager::instance) {
        GameManager::instance->ToSettings(mode);
    }
}

}  // namespace

void BuildMenuScreen(UiBuild& build) {
    UIManager& ui = build.ui;
    engine::GameObject& menu = Widgets::Group(build.canvas, "Menu");
    ui.menuUI = engine::Ref<engine::GameObject>(menu);
    menu.AddComponent<engine::Animator>().controller = SlideInController();
    menu.AddComponent<MenuMusic>();

    // The sky is a square larger than the screen in either orientation, centred.
    Widgets::Picture(menu, "Background", UiSprites::Background(1440, 1440),
                     {{0.5f, 0.5f}, {2200, 2200}});
    // Scenery of the menu (clouds, lights) goes under this object, above the sky.
    BuildMenuAmbience(Widgets::Group(menu, "Backdrop"));

    // Only what is under Content slides. The column has a group of its own inside it, so its
    // centred placement is untouched by the animation, which writes Content's position.
    engine::GameObject& content = Widgets::Group(menu, "Content");
    engine::GameObject& column =
        Widgets::Group(content, "Column", Spot{{0.5f, 0.5f}, {1000, 1040}, {0, 0}});

    engine::Image& crown =
        Widgets::Picture(column, "Crown", UiSprites::Crown(150), {{0.5f, 0}, {150, 150}, {0, 0}});
    // The crown hides a little secret.
    auto& secret = crown.GetGameObject().AddComponent<engine::Button>();
    // The button is a second control on the crown's object and needs its own placement, kept equal
    // to the picture's so that presses land on the crown.
    secret.Place({0.5f, 0}, {150, 150});
    secret.pressed_color = engine::Color::White();
    secret.on_click.AddListener([&ui] { ui.PopupSecret(); });
    Widgets::Text(column, "Title", "TAFL", 150, UiPalette::kGoldLight,
                  {{0.5f, 0}, {900, 170}, {0, 140}}, engine::TextAlign::Center, true);
    engine::Label& subtitle =
        Widgets::Text(column, "Subtitle", "The King's Escape", 50, UiPalette::kIvory,
                      {{0.5f, 0}, {900, 70}, {0, 310}}, engine::TextAlign::Center, true);
    // A saved match to continue takes the subtitle's place.
    engine::Button& resume = Widgets::MakeButton(column, "Continue", "Continue", ButtonStyle::Gold,
                                                 {{0.5f, 0}, {640, 106}, {0, 306}}, [] {
                                                     if (GameManager::instance)
                                                         GameManager::instance->ContinueMatch();
                                                 });
    // Holds both objects that share the spot under the title. The button starts hidden, so the
    // subtitle is what shows at first.
    auto& offer = column.AddComponent<ContinueOffer>();
    offer.button = engine::Ref<engine::GameObject>(resume.GetGameObject());
    offer.subtitle = engine::Ref<engine::GameObject>(subtitle.GetGameObject());
    resume.GetGameObject().SetActive(false);

    const engine::Vec2 button{640, 118};
    float y = 430;
    // A row's height of 118 plus a gap of 20. Paired buttons are 310 wide with centres 165 either
    // side of the middle, which leaves a gap of 20 and makes a pair as wide as one 640 button.
    const float step = 138;
    Widgets::MakeButton(column, "Play AI", "Play the Computer", ButtonStyle::Gold,
                        {{0.5f, 0}, button, {0, y}}, [] { Go("AI"); });
    y += step;
    // Two players at one device, or the records of matches played.
    Widgets::MakeButton(
        column, "Play Local", "Two Players", ButtonStyle::Gold,
        {{0.5f, 0}, {310, button.y}, {-165, y}}, [] { Go("Local"); }, 38);
    // Captures the scene itself and not `build`, so the handler does not depend on the UiBuild
    // still being there.
    Widgets::MakeButton(
        column, "Saved Games", "Saved games", ButtonStyle::Slate,
        {{0.5f, 0}, {310, button.y}, {165, y}}, [&scene = build.scene] { OpenSavedGames(scene); },
        38);
    y += step;
    // Online play: the queue and the alias; hidden while online play is off.
    engine::GameObject& online = Widgets::Group(column, "Online");
    online.AddComponent<OnlineOnly>();
    Widgets::MakeButton(online, "Play Online", "Play Online", ButtonStyle::Slate,
                        {{0.5f, 0}, {310, button.y}, {-165, y}}, [] {
                            if (GameManager::instance) {
                                GameManager::instance->EnterQueue();
                            }
                        });
    Widgets::MakeButton(online, "Alias", "My Alias", ButtonStyle::Slate,
                        {{0.5f, 0}, {310, button.y}, {165, y}}, [&ui] { ui.ShowAliasUI(); });
    // Read once, while building: with online play on, the last row goes to 844, otherwise it takes
    // the online row's place at 706. GameManager and its flag must therefore be set before this
    // runs; a later change does not move the row.
    if (GameManager::instance && GameManager::instance->online_enabled) {
        y += step;
    }
    Widgets::MakeButton(column, "Rules", "Rules", ButtonStyle::Slate,
                        {{0.5f, 0}, {310, button.y}, {-165, y}}, [&ui] { ui.ToggleRules(true); });
    Widgets::MakeButton(column, "Options", "Options", ButtonStyle::Slate,
                        {{0.5f, 0}, {310, button.y}, {165, y}}, [&ui] { ui.ToggleOptions(true); });
    // A child of the menu and not of Content, so it stays at the bottom edge while the column
    // slides in.
    Widgets::Text(menu, "Footer", "Attackers move first. Tap a piece, then a square.", 30,
                  {0.75f, 0.78f, 0.86f, 1}, {{0.5f, 1}, {1000, 60}, {0, -30}});
}

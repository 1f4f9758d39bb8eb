/*
 * Wires up the interface of a scene: sound sources and mixer groups, the canvas, the screens on
 * it, and the helper objects for screenshots and adverts. The managers are looked up first and
 * created only when absent, then handed to the builders by reference. The order of the steps
 * matters, both for values read later and for which panel lies over which.
 */
#include "scene/ui_scene.h"

#include "engine/audio/audio_mixer.h"
#include "engine/core/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "scene/sounds/game_sounds.h"
#include "scene/ui_art/palette.h"
#include "scene/ui_art/screens.h"
#include "scene/ui_art/ui_sprites.h"
#include "ui/ad_manager.h"
#include "ui/screen_shot.h"
#include "ui/sound_manager.h"
#include "ui/ui_manager.h"

namespace {

// Creates a child with one audio source on it. `group` has to be a name that BuildSound registers
// with the mixer.
engine::Ref<engine::AudioSource> Source(engine::GameObject& parent, const char* name,
                                        const char* group) {
    engine::GameObject& object = parent.GetScene().CreateObject(name, &parent);
    auto& source = object.AddComponent<engine::AudioSource>();
    source.group = group;
    return engine::Ref<engine::AudioSource>(source);
}

void BuildSound(engine::Engine& engine) {
    SoundManager* sound = SoundManager::instance.Get();
    if (sound == nullptr) {
        sound = &engine.GetScene().CreateObject("SoundManager").AddComponent<SoundManager>();
    }
    engine::AudioMixer& mixer = engine.GetPlatform().Mixer();
    // The second argument ties each group to the manager's volume key.
    mixer.AddGroup("Music", SoundManager::music_vol_key);
    mixer.AddGroup("SFX", SoundManager::sfx_vol_key);
    sound->mixer = &mixer;
    engine::GameObject& object = sound->GetGameObject();
    // Both lists are replaced as a whole, so a manager that already existed also ends up with the
    // sources made here. GiveSounds comes last, when the mixer and the sources are in place.
    sound->music = {Source(object, "Music Box", "Music"), Source(object, "Crowd", "Music")};
    sound->sfx = {Source(object, "Effects", "SFX"), Source(object, "Grumbles", "SFX")};
    GiveSounds(*sound);
}

// Where the last screenshot went, on a card low on the screen, over every panel; it never
// takes a press.
void BuildScreenshotNotice(engine::GameObject& canvas, ScreenShot& shot) {
    // One constant gives both the layout and the sprite size, so the card is shown at the size it
    // was drawn.
    constexpr engine::Vec2 kSize{1040, 150};
    engine::GameObject& object = canvas.GetScene().CreateObject("Screenshot Notice", &canvas);
    auto& card = object.AddComponent<engine::Image>();
    // Anchored to the bottom centre; as +y points down, the negative offset lifts the card off the
    // edge.
    card.Place({0.5f, 1}, kSize, {0, -170});
    card.sprite = UiSprites::Card(static_cast<int>(kSize.x), static_cast<int>(kSize.y));
    card.raycast_target = false;
    engine::GameObject& text_object = canvas.GetScene().CreateObject("Text", &object);
    auto& text = text_object.AddComponent<engine::Label>();
    text.Stretch(20);
    text.font_size = 28;
    text.color = UiPalette::kInk;
    text.font_path = UiPalette::BodyFont();
    // The notice starts hidden. The ScreenShot gets references to the card and its text, so it
    // needs no search by name later.
    object.SetActive(false);
    shot.notice = engine::Ref<engine::GameObject>(object);
    shot.notice_text = engine::Ref<engine::Label>(text);
}

}  // namespace

void BuildUiScene(engine::Engine& engine) {
    engine::Scene& scene = engine.GetScene();
    // Sound first: it restores the volumes before the screens read them at start.
    BuildSound(engine);

    engine::GameObject& canvas_object = scene.CreateObject("UI");
    auto& canvas = canvas_object.AddComponent<engine::Canvas>();
    // 1080 units on the shorter side in portrait and landscape alike.
    canvas.reference_resolution = {1080, 1920};
    canvas.match = 0.5f;
    canvas.sort_order = 10;

    // The manager has to exist before UiBuild is filled, because the builders receive it by
    // reference.
    UIManager* ui = UIManager::instance.Get();
    if (ui == nullptr) {
        ui = &canvas_object.AddComponent<UIManager>();
    }

    UiBuild build{scene, canvas_object, *ui};
    // Later screens lie in front of earlier ones, so moving a call changes what covers what.
    // `build` is a local of this function, so nothing may keep a pointer to it.
    BuildMenuScreen(build);
    BuildGameScreen(build);
    BuildReplayScreen(build);
    BuildLoadingAndAlias(build);
    BuildClickCapture(build);
    BuildSetupScreen(build);
    BuildOptionsPanel(build);
    BuildRulesPanel(build);
    BuildDialogs(build);
    BuildSavedGames(build);

    // Key I saves a picture of the board. Adverts: nothing in the scene shows one yet, and
    // the shipped service never has one ready.
    ScreenShot* shot = scene.FindComponent<ScreenShot>();
    if (shot == nullptr) {
        shot = &scene.CreateObject("ScreenShot").AddComponent<ScreenShot>();
    }
    // Built after all the panels, which puts the notice on top of them.
    BuildScreenshotNotice(canvas_object, *shot);
    if (!AdManager::instance) {
        scene.CreateObject("AdManager").AddComponent<AdManager>();
    }
}

/*
 * Builds a small playable scene in code and lets a director component log what happens in it.
 * BuildExampleScene sets up layers and mixer first, then the world, and creates the director
 * before the UI, whose callbacks write into it. At run time a press goes from Update to the tile
 * under it, moves the marker there and starts its animation, whose closing event comes back as a
 * message and logs "lifted". The parts find each other by name, so strings such as "Marker",
 * "Pickup" and "Lifted" must match across the functions.
 */
#include "tests/engine/core/example_scene.h"

#include "engine/core/animator.h"
#include "engine/core/audio_source.h"
#include "engine/core/box_collider_2d.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/light.h"
#include "engine/core/particle_system.h"
#include "engine/core/physics_2d.h"
#include "engine/core/sprite_renderer.h"
#include "engine/gfx/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/toggle.h"

namespace engine {

namespace {

constexpr int kTileLayer = 8;

std::shared_ptr<Sprite> SquareSprite(Color c) {
    auto texture = std::make_shared<Texture>(16, 16);
    texture->Fill(c);
    texture->Apply();
    // 16 px per unit: one square per unit, pivot at the lower left like board tiles.
    return Sprite::Create(texture, {0, 0, 16, 16}, {0, 0}, 16);
}

// The trigger "Pickup" plays the clip, which scales from 1 to 1.2 in 0.2 s. The event sits at the
// clip's very end, so "Lifted" reports a finished lift.
std::shared_ptr<AnimatorController> LiftController() {
    auto lift = std::make_shared<AnimationClip>();
    lift->name = "Lift";
    lift->length = 0.2f;
    AnimationTrack track;
    track.property = AnimationTrack::Property::Scale;
    track.keys = {AnimationKey::Vector(0, {1, 1, 1}), AnimationKey::Vector(0.2f, {1.2f, 1.2f, 1})};
    lift->tracks.push_back(track);
    lift->events.push_back({0.2f, "Lifted", ""});
    auto controller = std::make_shared<AnimatorController>();
    controller->AddClip(lift);
    controller->triggers["Pickup"] = "Lift";
    return controller;
}

void BuildBoard(Scene& scene, Resources& resources) {
    const auto grass = SquareSprite({0.3f, 0.7f, 0.3f, 1});
    // The lambda holds its own shared pointer to the sprite, so the template still works after
    // this function returns, and the 25 tiles share one texture.
    resources.RegisterTemplate("tiles/Grass", [grass](Scene& s) -> GameObject& {
        GameObject& tile = s.CreateObject("tile");
        auto& r = tile.AddComponent<SpriteRenderer>();
        r.sprite = grass;
        r.sorting_layer = "Tiles";
        auto& c = tile.AddComponent<BoxCollider2D>();
        // The sprite's pivot is its lower left corner, so the collider is shifted by half a unit
        // to the square's middle: (3.5, 1.5) for the tile at (3, 1).
        c.offset = {0.5f, 0.5f};
        c.layer = kTileLayer;
        return tile;
    });
    GameObject& tiles = scene.CreateObject("Tiles");
    const TemplateRef tmpl = resources.LoadTemplate("tiles/Grass");
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            GameObject& tile = scene.Instantiate(*tmpl, Vec3(x, y, 0), &tiles);
            // The name carries the grid position into the log: column 3, row 1 becomes "3_1".
            tile.SetName(std::to_string(x) + "_" + std::to_string(y));
        }
    }
}

void BuildMarker(Scene& scene) {
    GameObject& marker = scene.CreateObject("Marker");
    auto& r = marker.AddComponent<SpriteRenderer>();
    r.sprite = SquareSprite(Color::White());
    r.sorting_layer = "Pieces";
    r.GetMaterial().SetColor("_TeamColor", {0.9f, 0.2f, 0.2f, 1});
    marker.AddComponent<Animator>().controller = LiftController();
    auto& dust = marker.AddComponent<ParticleSystem>();
    dust.play_on_awake = false;
    dust.bursts = {{0, 8}};
    dust.duration = 0.3f;
    dust.lifetime_min = dust.lifetime_max = 0.3f;
    dust.sorting_layer = "Pieces";
    auto& sound = marker.AddComponent<AudioSource>();
    // 480 samples at 48000 a second: 10 ms of sound.
    sound.clip = AudioClip::FromSamples("step", std::vector<float>(480, 0.25f), 1, 48000);
    sound.group = "SFX";
}

void BuildUi(Scene& scene, ExampleDirector& director) {
    GameObject& canvas_obj = scene.CreateObject("Canvas");
    canvas_obj.AddComponent<Canvas>();
    GameObject& bar = scene.CreateObject("Bar", &canvas_obj);
    auto& bar_image = bar.AddComponent<Panel>();
    bar_image.color = {0, 0, 0, 0.5f};
    // Across the bottom of the screen.
    bar_image.anchor_min = {0, 1};
    bar_image.anchor_max = {1, 1};
    bar_image.pivot = {0.5f, 1};
    // The anchors span the full width, so no width is added here; with the pivot on the bottom
    // edge the height of 300 reaches upwards.
    bar_image.size = {0, 300};

    auto& label = scene.CreateObject("Status", &bar).AddComponent<Label>();
    label.Place({0.5f, 0.5f}, {1000, 80}, {0, 80});
    label.text = "Pick a square";
    label.color = Color::White();
    director.status = Ref<Label>(label);

    GameObject& button_obj = scene.CreateObject("Reset", &bar);
    button_obj.AddComponent<Image>();
    auto& button = button_obj.AddComponent<Button>();
    // On a 1080 x 1920 screen the bar's middle is at y = 1770, so this button centres on (270,
    // 1710): a quarter of the width, and 60 up because y grows downwards.
    button.Place({0.25f, 0.5f}, {300, 100}, {0, -60});
    button.on_click.AddListener([&director] { director.events.push_back("reset"); });

    GameObject& toggle_obj = scene.CreateObject("Sound", &bar);
    toggle_obj.AddComponent<Image>();
    auto& toggle = toggle_obj.AddComponent<Toggle>();
    toggle.Place({0.75f, 0.5f}, {100, 100}, {0, -60});
    // Set without notice, so the log does not begin with a toggle event; the first tap then logs
    // "sound off".
    toggle.SetIsOnWithoutNotify(true);
    toggle.on_value_changed.AddListener(
        [&director](bool on) { director.events.push_back(on ? "sound on" : "sound off"); });
    director.sound_toggle = Ref<Toggle>(toggle);

    auto& dropdown = scene.CreateObject("Size", &canvas_obj).AddComponent<Dropdown>();
    dropdown.Place({0.5f, 0}, {500, 100}, {0, 40});
    dropdown.AddOptions({"5 x 5", "7 x 7", "9 x 9"});
    dropdown.on_value_changed.AddListener(
        [&director](int v) { director.events.push_back("size " + std::to_string(v)); });
    director.size_choice = Ref<Dropdown>(dropdown);
}

// The coroutine keeps only a reference, so the director has to outlive the wait.
Routine Intro(ExampleDirector& director) {
    co_await Wait(0.5);
    director.events.push_back("intro done");
}

}  // namespace

void ExampleDirector::Start() {
    StartRoutine(Intro(*this));
    InvokeRepeating([this] { ++ticks; }, 1.0, 1.0);
    // The marker's animation event comes back here.
    GetScene().Find("Marker")->GetComponent<Animator>()->AddMessageHandler(
        "Lifted", [this](const std::string&) { events.push_back("lifted"); });
}

void ExampleDirector::Update() {
    if (!Input::PointerDownOnWorld() || Camera::Main() == nullptr) {
        return;
    }
    const Vec3 p = Camera::Main()->ScreenToWorld(Input::PointerPosition());
    // The mask limits the search to tile colliders; a press beside the board finds none and
    // changes nothing.
    BoxCollider2D* tile = Physics2D::OverlapPoint(p.xy(), LayerBit(kTileLayer));
    if (tile == nullptr) {
        return;
    }
    events.push_back("picked " + tile->GetGameObject().Name());
    GameObject* marker = GetScene().Find("Marker");
    // Tile and marker sprites both have their pivot at the lower left, so copying the position
    // lays one exactly over the other.
    marker->GetTransform().SetPosition(tile->GetTransform().Position());
    marker->GetComponent<Animator>()->SetTrigger("Pickup");
    marker->GetComponent<ParticleSystem>()->Play();
    if (sound_toggle && sound_toggle->IsOn()) {
        marker->GetComponent<AudioSource>()->PlayOneShot(marker->GetComponent<AudioSource>()->clip);
    }
    status->text = "Picked " + tile->GetGameObject().Name();
}

ExampleDirector& BuildExampleScene(Engine& engine) {
    Scene& scene = engine.GetScene();
    // Back to front: the marker and its dust on "Pieces" cover the tiles.
    scene.Layers().SetOrder({"Background", "Tiles", "Pieces"});
    scene.ambient_light = {0.6f, 0.6f, 0.6f, 1};
    engine.GetPlatform().Mixer().AddGroup("SFX", "SFXVol");

    GameObject& camera = scene.CreateObject("Main Camera");
    // (2.5, 2.5) is the middle of the 5 x 5 board, whose squares run from 0 to 5.
    camera.GetTransform().SetPosition({2.5f, 2.5f, -4});
    camera.AddComponent<Camera>().orthographic_size = 5;

    GameObject& moon = scene.CreateObject("Moon");
    moon.GetTransform().SetPosition({2.5f, 2.5f, 0});
    moon.AddComponent<Light>().radius = 4;

    BuildBoard(scene, engine.GetResources());
    BuildMarker(scene);
    ExampleDirector& director = scene.CreateObject("Director").AddComponent<ExampleDirector>();
    BuildUi(scene, director);
    return director;
}

}  // namespace engine

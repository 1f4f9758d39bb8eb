/*
 * Assembles the playable board's scene: it registers templates for tiles, pieces, effects and
 * fixtures, lays the floor, and creates the camera and the managers that use them. Registration
 * stores a function that builds the object later, so most of this code runs when a template is
 * instantiated, using sprites and clips captured by value. Order matters, because templates are
 * registered before they are loaded and the "Tiles" object is created before the board notes look
 * it up. Sprites are stacked by sorting layer, then by order within the layer.
 */
#include "scene/board_scene.h"

#include <memory>

#include "boards/components/maps.h"
#include "engine/core/animator.h"
#include "engine/core/box_collider_2d.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/material.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite_renderer.h"
#include "presentation/camera_controller.h"
#include "presentation/creator.h"
#include "presentation/visuals_manager.h"
#include "rules/components/square_behaviours.h"
#include "scene/art/art_components.h"
#include "scene/art/board_art.h"
#include "scene/art/floor_art.h"
#include "scene/board_notes.h"
#include "scene/layers.h"
#include "ui/ambience/random_spread_prop.h"
#include "ui/ambience/randomize_bg.h"

using engine::AnimationClip;
using engine::AnimationKey;
using engine::AnimationTrack;
using engine::AnimatorController;
using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::Vec3;

namespace {

// Offsets from a square's lower-left corner, where a piece's root sits; the middle of the square
// is (0.5, 0.5).
constexpr Vec3 kBodyRest{0.5f, 0.5f, 0};
constexpr Vec3 kBodyLifted{0.5f, 0.63f, 0};
// A little right of and below the body, as if lit from the upper left. The board's own shadow is
// offset the same way.
constexpr Vec3 kShadowRest{0.55f, 0.42f, 0};

// Returns the renderer so that callers can go on to set more on it, as the piece's body does with
// its material.
engine::SpriteRenderer& AddSprite(GameObject& obj, std::shared_ptr<engine::Sprite> sprite,
                                  const std::string& layer, int order = 0) {
    auto& r = obj.AddComponent<engine::SpriteRenderer>();
    r.sprite = std::move(sprite);
    r.sorting_layer = layer;
    r.sorting_order = order;
    return r;
}

// The path names a child of the object that carries the Animator, such as "Body"; an empty path
// means that object itself. Renaming a child in a template therefore means renaming it in its
// tracks.
AnimationTrack Track(const std::string& path, AnimationTrack::Property property,
                     std::vector<AnimationKey> keys) {
    AnimationTrack t;
    t.path = path;
    t.property = property;
    t.keys = std::move(keys);
    return t;
}

using P = AnimationTrack::Property;

// Pickup lifts the top off its shadow; Drop sets it down with a small settle.
std::shared_ptr<const AnimatorController> PieceAnimations() {
    auto pickup = std::make_shared<AnimationClip>();
    pickup->name = "Pickup";
    pickup->length = 0.14f;
    // The body rises by 0.13 and grows to 1.1 while the shadow stays in place, shrinks to 0.9 and
    // fades to 0.65. The gap opening between them is what reads as height.
    pickup->tracks = {
        Track("Body", P::Position,
              {AnimationKey::Vector(0, kBodyRest), AnimationKey::Vector(0.14f, kBodyLifted)}),
        Track("Body", P::Scale,
              {AnimationKey::Vector(0, {1, 1, 1}), AnimationKey::Vector(0.14f, {1.1f, 1.1f, 1})}),
        Track("Shadow", P::Scale,
              {AnimationKey::Vector(0, {1, 1, 1}), AnimationKey::Vector(0.14f, {0.9f, 0.9f, 1})}),
        Track("Shadow", P::Color,
              {AnimationKey::Tint(0, Color::White()), AnimationKey::Tint(0.14f, {1, 1, 1, 0.65f})}),
    };
    auto drop = std::make_shared<AnimationClip>();
    drop->name = "Drop";
    drop->length = 0.2f;
    // The first keys equal Pickup's last ones, so a finished Pickup hands over without a jump;
    // change one end and the other has to follow. At 0.12 the body dips just below its rest (0.48
    // against 0.5) and is slightly small, then recovers by 0.2. The shadow is back to normal at
    // 0.12, the moment of contact.
    drop->tracks = {
        Track("Body", P::Position,
              {AnimationKey::Vector(0, kBodyLifted), AnimationKey::Vector(0.12f, {0.5f, 0.48f, 0}),
               AnimationKey::Vector(0.2f, kBodyRest)}),
        Track("Body", P::Scale,
              {AnimationKey::Vector(0, {1.1f, 1.1f, 1}),
               AnimationKey::Vector(0.12f, {0.97f, 0.97f, 1}),
               AnimationKey::Vector(0.2f, {1, 1, 1})}),
        Track("Shadow", P::Scale,
              {AnimationKey::Vector(0, {0.9f, 0.9f, 1}), AnimationKey::Vector(0.12f, {1, 1, 1})}),
        Track("Shadow", P::Color,
              {AnimationKey::Tint(0, {1, 1, 1, 0.65f}), AnimationKey::Tint(0.12f, Color::White())}),
    };
    auto controller = std::make_shared<AnimatorController>();
    controller->AddClip(pickup);
    controller->AddClip(drop);
    // Each pair links a trigger to the clip it starts. No default clip is named here, unlike in
    // OneClip, since a piece at rest has nothing to play.
    controller->triggers = {{"Pickup", "Pickup"}, {"Drop", "Drop"}};
    return controller;
}

std::shared_ptr<const AnimatorController> OneClip(std::shared_ptr<AnimationClip> clip) {
    auto controller = std::make_shared<AnimatorController>();
    // The name is copied before the clip is moved away on the next line; the other way round would
    // read through an empty pointer.
    controller->default_clip = clip->name;
    controller->AddClip(std::move(clip));
    return controller;
}

void RegisterTiles(engine::Resources& res) {
    for (const std::string& theme : BoardArt::TileThemes()) {
        // The theme's name is captured by copy because the function outlives this loop.
        res.RegisterTemplate(kTemplateFolder + "Tiles/" + theme,
                             [theme = theme](Scene& s) -> GameObject& {
                                 // Asked for in here rather than during registration, so a theme
                                 // that is never laid is never painted.
                                 const auto& looks = BoardArt::TileLooks(theme);
                                 GameObject& tile = s.CreateObject(theme);
                                 AddSprite(tile, looks.front(), "Tiles");
                                 auto& hit = tile.AddComponent<engine::BoxCollider2D>();
                                 // The tile's pivot is its corner, so the collider is moved half a
                                 // unit each way to centre it on the square.
                                 hit.offset = {0.5f, 0.5f};
                                 hit.layer = SceneLayers::kTile;
                                 // The renderer starts with the first look; the component gets the
                                 // whole set to choose from.
                                 tile.AddComponent<TileLook>().looks = looks;
                                 return tile;
                             });
    }
}

void RegisterPieces(engine::Resources& res, const BoardArt& art) {
    // One controller and one material are made here and shared by every piece of both types, so a
    // change to the shared material would show on all of them.
    const auto animations = PieceAnimations();
    auto material = std::make_shared<engine::Material>();
    material->name = "Piece";
    material->SetColor("_TeamColor", Color::White());

    auto piece = [&](const std::string& type, std::shared_ptr<engine::Sprite> top,
                     std::shared_ptr<engine::Sprite> side) {
        // The shadow sprite is captured by name because a plain copy of art would put the whole
        // BoardArt into each function. The other captures are copies too, as the function runs
        // after RegisterPieces has returned.
        res.RegisterTemplate(kTemplateFolder + "Pieces/" + type,
                             [=, shadow = art.piece_shadow](Scene& s) -> GameObject& {
                                 GameObject& root = s.CreateObject(type);
                                 // Body and shadow are separate children so that the clips can
                                 // move one without the other, while the root stays at the
                                 // square's corner.
                                 GameObject& body = s.CreateObject("Body", &root);
                                 body.GetTransform().SetLocalPosition(kBodyRest);
                                 AddSprite(body, top, "Pieces").SetSharedMaterial(material);
                                 // A child of the body, so it rises and scales along with the top
                                 // and needs no tracks of its own. It does not get the top's
                                 // material.
                                 GameObject& rim = s.CreateObject("Side", &body);
                                 rim.GetTransform().SetLocalPosition({0, -0.065f, 0});
                                 AddSprite(rim, side, "Pieces", -1);
                                 GameObject& shade = s.CreateObject("Shadow", &root);
                                 shade.GetTransform().SetLocalPosition(kShadowRest);
                                 // Back to front on the layer: shadow at -2, side at -1, top at 0.
                                 AddSprite(shade, shadow, "Pieces", -2);
                                 // Hangs from the root rather than the body, so the area that can
                                 // be hit stays on the square while the piece is drawn lifted.
                                 GameObject& hit = s.CreateObject("Hit", &root);
                                 auto& box = hit.AddComponent<engine::BoxCollider2D>();
                                 box.offset = {0.5f, 0.5f};
                                 box.layer = SceneLayers::kPiece;
                                 // On the root, because the tracks' paths "Body" and "Shadow" are
                                 // looked up from here.
                                 root.AddComponent<engine::Animator>().controller = animations;
                                 return root;
                             });
    };
    piece("Swede", art.piece_top, art.piece_side);
    piece("King", art.king_top, art.king_side);
}

void RegisterEffects(engine::Resources& res, const BoardArt& art) {
    const std::string fx = kTemplateFolder + "Effects/";

    auto pulse = std::make_shared<AnimationClip>();
    pulse->name = "Pulse";
    pulse->length = 1.2f;
    pulse->loop = true;
    // The first and last keys are equal, so the loop joins without a jump: 0.85 up to 1.05 at the
    // half, and back.
    pulse->tracks = {Track(
        "", P::Scale,
        {AnimationKey::Vector(0, {0.85f, 0.85f, 1}), AnimationKey::Vector(0.6f, {1.05f, 1.05f, 1}),
         AnimationKey::Vector(1.2f, {0.85f, 0.85f, 1})})};
    const auto pulsing = OneClip(pulse);
    res.RegisterTemplate(fx + "StepMarker", [=, sprite = art.marker](Scene& s) -> GameObject& {
        GameObject& m = s.CreateObject("Marker");
        AddSprite(m, sprite, "Markers");
        m.AddComponent<engine::Animator>().controller = pulsing;
        return m;
    });

    res.RegisterTemplate(fx + "SquareHighlight", [sprite = art.highlight](Scene& s) -> GameObject& {
        GameObject& h = s.CreateObject("Highlight");
        // One below the step markers, so a marker on the same square stays visible on top of it.
        AddSprite(h, sprite, "Markers", -1);
        h.AddComponent<FadeAndRemove>();
        return h;
    });

    auto burst = std::make_shared<AnimationClip>();
    burst->name = "Burst";
    burst->length = 0.45f;
    // The flash grows from 0.3 to 1.6 and reaches alpha 0 on its last key, so it has vanished by
    // the time the clip ends at 0.45. The clip is not set to loop.
    burst->tracks = {
        Track("", P::Scale,
              {AnimationKey::Vector(0, {0.3f, 0.3f, 1}),
               AnimationKey::Vector(0.45f, {1.6f, 1.6f, 1})}),
        Track(
            "", P::Color,
            {AnimationKey::Tint(0, Color::White()), AnimationKey::Tint(0.45f, {1, 0.8f, 0.6f, 0})}),
    };
    const auto bursting = OneClip(burst);
    res.RegisterTemplate(fx + "DestroyEffect",
                         [=, flash = art.flash, spark = art.spark](Scene& s) -> GameObject& {
                             GameObject& e = s.CreateObject("DestroyEffect");
                             AddSprite(e, flash, "Effects");
                             e.AddComponent<engine::Animator>().controller = bursting;
                             GameObject& sparks = s.CreateObject("Sparks", &e);
                             auto& ps = sparks.AddComponent<engine::ParticleSystem>();
                             ps.sprite = spark;
                             // All 18 sparks leave at the start. The longest lived lasts 0.55
                             // seconds, slightly longer than the flash.
                             ps.bursts = {{0, 18}};
                             ps.duration = 0.5f;
                             ps.speed_min = 1.5f;
                             ps.speed_max = 3.2f;
                             ps.lifetime_min = 0.25f;
                             ps.lifetime_max = 0.55f;
                             ps.start_size = 0.14f;
                             ps.end_size = 0.03f;
                             ps.start_color = {1, 0.85f, 0.45f, 1};
                             ps.end_color = {1, 0.35f, 0.1f, 0};
                             ps.sorting_layer = "Effects";
                             ps.sorting_order = 1;
                             return e;
                         });

    // Settings common to both dust effects. It captures nothing, so the templates below can keep a
    // copy of it. With play_on_awake off, creating the dust is not enough: whoever creates it also
    // has to start it.
    auto cloud = [](engine::ParticleSystem& ps, std::shared_ptr<engine::Sprite> sprite) {
        ps.sprite = std::move(sprite);
        ps.play_on_awake = false;
        ps.sorting_layer = "Effects";
    };
    res.RegisterTemplate(fx + "DustCloud", [=, puff = art.puff](Scene& s) -> GameObject& {
        GameObject& d = s.CreateObject("DustCloud");
        auto& ps = d.AddComponent<engine::ParticleSystem>();
        cloud(ps, puff);
        ps.bursts = {{0, 26}};
        ps.speed_min = 0.25f;
        ps.speed_max = 1.1f;
        ps.lifetime_min = 0.55f;
        ps.lifetime_max = 1.0f;
        // The puffs more than double in size while their alpha falls to 0, so the cloud thins out
        // instead of popping away.
        ps.start_size = 0.3f;
        ps.end_size = 0.75f;
        ps.start_color = {0.62f, 0.57f, 0.5f, 0.8f};
        ps.end_color = {0.62f, 0.57f, 0.5f, 0};
        return d;
    });
    res.RegisterTemplate(fx + "Dust", [=, puff = art.puff](Scene& s) -> GameObject& {
        GameObject& d = s.CreateObject("Dust");
        auto& ps = d.AddComponent<engine::ParticleSystem>();
        cloud(ps, puff);
        ps.bursts = {{0, 10}};
        // Set here but not for DustCloud, which keeps the defaults. This puff is aimed, and it is
        // also smaller, with 10 particles against 26, and shorter lived.
        ps.direction_degrees = 90;
        ps.spread_degrees = 170;
        ps.speed_min = 0.25f;
        ps.speed_max = 0.7f;
        ps.lifetime_min = 0.3f;
        ps.lifetime_max = 0.55f;
        ps.start_size = 0.16f;
        ps.end_size = 0.34f;
        ps.start_color = {0.85f, 0.8f, 0.7f, 0.65f};
        ps.end_color = {0.85f, 0.8f, 0.7f, 0};
        return d;
    });

    auto rise = std::make_shared<AnimationClip>();
    rise->name = "Rise";
    rise->length = 1.4f;
    rise->tracks = {
        Track("", P::Scale,
              {AnimationKey::Vector(0, {0.4f, 0.4f, 1}),
               AnimationKey::Vector(1.4f, {3.2f, 3.2f, 1})}),
        Track("", P::Color,
              {AnimationKey::Tint(0, {0.6f, 1, 0.85f, 1}),
               AnimationKey::Tint(1.4f, {1, 0.9f, 0.5f, 0})}),
    };
    const auto rising = OneClip(rise);
    res.RegisterTemplate(fx + "ExitEffect",
                         [=, glow = art.glow, spark = art.spark](Scene& s) -> GameObject& {
                             GameObject& e = s.CreateObject("ExitEffect");
                             // The glow's pivot is its centre, so half a unit each way puts it in
                             // the middle of a square whose corner is the origin.
                             e.GetTransform().SetLocalPosition({0.5f, 0.5f, 0});
                             AddSprite(e, glow, "Effects");
                             e.AddComponent<engine::Animator>().controller = rising;
                             GameObject& sparks = s.CreateObject("Sparks", &e);
                             auto& ps = sparks.AddComponent<engine::ParticleSystem>();
                             ps.sprite = spark;
                             // A second burst of 25 follows the first 40 after 0.3 seconds, which
                             // is why the duration has to reach past 0.3. Its longest-lived sparks
                             // end at 0.3 + 1.1 = 1.4 seconds, together with the glow.
                             ps.bursts = {{0, 40}, {0.3f, 25}};
                             ps.duration = 0.8f;
                             ps.speed_min = 0.8f;
                             ps.speed_max = 2.6f;
                             ps.lifetime_min = 0.5f;
                             ps.lifetime_max = 1.1f;
                             ps.start_size = 0.16f;
                             ps.end_size = 0.04f;
                             ps.start_color = {1, 0.95f, 0.6f, 1};
                             ps.end_color = {0.5f, 1, 0.8f, 0};
                             ps.sorting_layer = "Effects";
                             ps.sorting_order = 1;
                             return e;
                         });
}

void RegisterFixtures(engine::Resources& res, const BoardArt& art) {
    // Loaded while registering, so RegisterEffects has to have run before this function. The
    // reference is then copied into the exit's template and given to each exit made from it.
    const engine::TemplateRef exit_effect =
        res.LoadTemplate(kTemplateFolder + "Effects/ExitEffect");
    res.RegisterTemplate(kTemplateFolder + "Objects/KingsThrone",
                         [sprite = art.throne](Scene& s) -> GameObject& {
                             GameObject& o = s.CreateObject("KingsThrone");
                             AddSprite(o, sprite, "Objects");
                             o.AddComponent<KingsThroneObject>();
                             return o;
                         });
    res.RegisterTemplate(kTemplateFolder + "Objects/Exit",
                         [sprite = art.exit, exit_effect](Scene& s) -> GameObject& {
                             GameObject& o = s.CreateObject("Exit");
                             AddSprite(o, sprite, "Objects");
                             o.AddComponent<ExitObject>().exit_effect = exit_effect;
                             return o;
                         });
}

// The hall's floor around the board: random flagstones, with pebbles, straw and leaves strewn
// on them. It reaches past the largest board by the most a portrait screen shows around it.
void BuildFloor(Scene& scene, engine::Resources& res) {
    const FloorArt& floor = GetFloorArt();
    auto& stones = scene.CreateObject("Floor").AddComponent<RandomizeBg>();
    stones.bg_tiles = floor.flagstones;
    stones.x = -6;
    stones.y = -12;
    stones.width = 32;
    stones.height = 44;

    const std::string folder = kTemplateFolder + "Props/";
    auto& strewn = scene.CreateObject("Floor Litter").AddComponent<RandomSpreadProp>();
    for (size_t i = 0; i < floor.litter.size(); ++i) {
        // Paths count from 1: the first sprite becomes Litter1. The loop follows the size of the
        // litter list, so a sprite added there is strewn without a change here.
        const std::string path = folder + "Litter" + std::to_string(i + 1);
        res.RegisterTemplate(path, [sprite = floor.litter[i]](Scene& s) -> GameObject& {
            GameObject& prop = s.CreateObject("Litter");
            // Just above the flagstones (nearer the camera), under the lamplight's edge.
            GameObject& look = s.CreateObject("Look", &prop);
            // The depth offset sits on a child, so placing the root elsewhere does not overwrite
            // it.
            look.GetTransform().SetLocalPosition({0, 0, -0.5f});
            AddSprite(look, sprite, "Background");
            return prop;
        });
        // Loaded straight after its registration above, as the path means nothing before that.
        strewn.props.push_back(res.LoadTemplate(path));
    }
    strewn.x = -6;
    strewn.y = 31;
    strewn.width = 32;
    strewn.height = 43;
    strewn.size_range = {0.6f, 1.3f};
    // The props, area, sizes and number all have to be set by this point, because the scattering
    // follows at once.
    strewn.num_props = 70;
    // Strewn once, as a scene is laid out; every run gets its own scatter.
    strewn.Spread();
}

// Fills only the pictures that are still empty, so icons given to the maps earlier are kept and a
// second call changes nothing.
void GiveIcons(Maps& maps, const BoardArt& art) {
    if (!maps.attacker_icon)
        maps.attacker_icon = art.attacker_icon;
    if (!maps.defender_icon)
        maps.defender_icon = art.defender_icon;
    if (!maps.king_icon)
        maps.king_icon = art.king_icon;
    if (!maps.exit_icon)
        maps.exit_icon = art.exit_icon;
    if (!maps.blank_icon)
        maps.blank_icon = art.blank_icon;
}

}  // namespace

void BuildBoardScene(engine::Engine& engine) {
    Scene& scene = engine.GetScene();
    engine::Resources& res = engine.GetResources();
    const BoardArt& art = GetBoardArt();

    // Listed from back to front. These are the names that the renderers and particle systems refer
    // to, so a layer renamed here has to be renamed there as well.
    scene.Layers().SetOrder(
        {"Background", "Default", "Tiles", "Objects", "Markers", "Pieces", "Effects"});

    RegisterTiles(res);
    RegisterPieces(res, art);
    // Has to come before the fixtures, since the exit's template loads ExitEffect.
    RegisterEffects(res, art);
    RegisterFixtures(res, art);
    BuildFloor(scene, res);

    // Empty parents that keep the board's contents in three groups; VisualsManager is given all
    // three below. The name "Tiles" is also what BuildBoardNotes searches for.
    GameObject& tiles = scene.CreateObject("Tiles");
    GameObject& pieces = scene.CreateObject("Pieces");
    GameObject& objects = scene.CreateObject("Objects");

    GameObject& cam_obj = scene.CreateObject("Main Camera");
    cam_obj.GetTransform().SetPosition({0, 0, CameraController::kDepth});
    auto& cam = cam_obj.AddComponent<engine::Camera>();
    cam.background = Color::FromRgba8(0x0f, 0x16, 0x1d);
    // The lamplight follows the camera, dimming the floor towards the edges of the view
    // however far one pans: nearer than the floor (z 0) and its litter (z -0.5), so drawn over
    // them on their layer, under the board's shadow (a higher order).
    GameObject& table = scene.CreateObject("Table", &cam_obj);
    table.GetTransform().SetLocalPosition({0, 0, 3});
    AddSprite(table, art.table, "Background", 0);
    table.AddComponent<FitToView>();

    // Gets the frame's art directly but the tiles through the template folder, which has to be the
    // one used for registration above.
    auto& creator = scene.CreateObject("Creator").AddComponent<Creator>();
    creator.border = art.border;
    creator.corner = art.corner;
    creator.shadow = art.shadow;
    creator.shadow_offset = {0.14f, -0.2f, 0};
    creator.shadow_scale = 1;
    creator.theme_list = kThemeList;
    creator.template_folder = kTemplateFolder;

    auto& visuals = scene.CreateObject("VisualsManager").AddComponent<VisualsManager>();
    visuals.tiles = tiles;
    visuals.pieces = pieces;
    visuals.objects = objects;
    const std::string fx = kTemplateFolder + "Effects/";
    // These loads rely on RegisterEffects having filled the Effects folder; the names must match
    // the ones used there.
    visuals.step_marker = res.LoadTemplate(fx + "StepMarker");
    visuals.square_highlight = res.LoadTemplate(fx + "SquareHighlight");
    visuals.destroy_effect = res.LoadTemplate(fx + "DestroyEffect");
    visuals.dust_cloud = res.LoadTemplate(fx + "DustCloud");
    visuals.dust = res.LoadTemplate(fx + "Dust");

    auto& cc = scene.CreateObject("CameraController").AddComponent<CameraController>();
    cc.main_cam = cam;
    // Glides settle in about a third of a second.
    cc.drag_speed = 6;

    // Comes after "Tiles" has been created; run earlier, the marks and the coordinates would be
    // left without it.
    BuildBoardNotes(engine);

    // If a Maps already exists it is reused and only its missing icons are filled in, so what it
    // holds is kept. Otherwise one is created in this scene.
    if (Maps::instance) {
        GiveIcons(*Maps::instance, art);
    } else {
        GiveIcons(scene.CreateObject("Maps").AddComponent<Maps>(), art);
    }
}

/*
 * Turns the board model into scene objects and takes them away again. SpawnBoard settles the theme
 * and passes it to Build, which remembers it, applies the rule fixtures to the model, spawns a
 * tile for each square with its piece and fixture, and ends with the frame and shadow.
 * RebuildBoard removes the objects and runs Build again with the remembered theme. Build does not
 * clear what already stands, so RemoveBoard has to come before a second build. Containers and
 * frame are looked up by name, which ties building and removal to the same strings.
 */
#include "presentation/creator.h"

#include "engine/base/text_lines.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/sprite_renderer.h"
#include "presentation/visuals_manager.h"
#include "rules/board_fixtures.h"
#include "rules/components/board_manager.h"
#include "rules/types.h"

using engine::SplitLines;

namespace {

// Falls back to an empty object named after the path when the template cannot be loaded, so
// callers get a reference in either case and can position it without a check.
engine::GameObject& Spawn(engine::Scene& scene, const std::string& path,
                          engine::GameObject* parent) {
    const engine::TemplateRef tmpl = engine::Engine::Active().GetResources().LoadTemplate(path);
    if (!tmpl) {
        // The templates are assets of the game; an empty object keeps the board's shape.
        return scene.CreateObject(path, parent);
    }
    return scene.Instantiate(*tmpl, parent);
}

}  // namespace

void Creator::Awake() {
    ClaimInstance();
}

void Creator::OnEnable() {
    // Claims the instance again when the component is enabled while none is set; an instance
    // already present is left alone.
    if (!instance)
        instance = engine::Ref<Creator>(this);
}

void Creator::Start() {
    bm = BoardManager::instance;
    visuals = VisualsManager::instance;
}

std::vector<std::string> Creator::FindThemes() const {
    return SplitLines(theme_list);
}

// The leading :: picks the free function; without it the call would resolve to this method, whose
// parameters do not match.
void Creator::ToggleExits(bool enabled) {
    if (!bm)
        bm = BoardManager::instance;
    ::ToggleExits(*bm, enabled);
}

// Needs a board with at least one tile in the model, since the theme is read from the first one.
void Creator::SpawnBoard() {
    if (!bm)
        bm = BoardManager::instance;
    // One theme for the whole board, read from square (0, 0) only.
    std::string theme = bm->board->tiles[0]->type;
    // The random theme is resolved to a concrete name before Build stores it, which is why a
    // rebuild does not draw again. With an empty theme list the name stays as it is and becomes
    // part of the tile template path.
    if (theme == Tafl::kRandomTheme) {
        const std::vector<std::string> themes = FindThemes();
        if (!themes.empty()) {
            theme = themes[static_cast<size_t>(
                engine::Random::Shared().Range(0, static_cast<int>(themes.size())))];
        }
    }
    Build(theme);
}

void Creator::RebuildBoard() {
    // RemoveBoard leaves theme_ untouched, so it can still be read below. It is empty only if
    // nothing has been built yet, and then the theme is chosen as for a new board.
    RemoveBoard();
    if (theme_.empty()) {
        SpawnBoard();
    } else {
        Build(theme_);
    }
}

void Creator::Build(const std::string& theme) {
    if (!bm)
        bm = BoardManager::instance;
    // RebuildBoard passes theme_ itself, so this may be a self-assignment, which std::string
    // handles.
    theme_ = theme;
    const auto [width, height] = bm->GetDimensions();
    engine::Scene& scene = GetScene();
    engine::GameObject* tiles = scene.Find("Tiles");
    engine::GameObject* pieces = scene.Find("Pieces");
    engine::GameObject* objects = scene.Find("Objects");

    // The throne (kings_throne) and the corner exits (corner_exit), or their absence.
    ApplyRuleFixtures(*bm);

    // Runs after ApplyRuleFixtures because tile.obj is read here: a throne or exit written to the
    // model later would get no visual.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Tafl::Tile& tile = bm->GetTileAt(x, y);
            // A theme "Wood" with the default folder gives the path "Prefabs/Tiles/Wood".
            engine::GameObject& tile_visual =
                Spawn(scene, template_folder + "Tiles/" + theme, nullptr);
            const engine::Vec3 position{static_cast<float>(x), static_cast<float>(y), 0};
            tile_visual.GetTransform().SetPosition(position);
            if (tiles)
                tile_visual.GetTransform().SetParent(&tiles->GetTransform(), true);
            tile_visual.SetName(std::to_string(x) + "_" + std::to_string(y));

            if (tile.piece) {
                engine::GameObject& piece =
                    Spawn(scene, template_folder + "Pieces/" + tile.piece->type, pieces);
                // The row sets the draw order among pieces; the interaction manager passes the new
                // row in the same way after a move.
                if (visuals)
                    visuals->ChangePieceSortOrder(piece, y);
                piece.GetTransform().SetPosition(tile_visual.GetTransform().Position());
            }
            if (tile.obj) {
                engine::GameObject& fixture =
                    Spawn(scene, template_folder + "Objects/" + tile.obj->type, objects);
                fixture.GetTransform().SetPosition(tile_visual.GetTransform().Position());
            }
        }
    }

    CreateBorders();
}

// Lays the frame just outside the squares' coordinates, from 0 to the width and height. On an 11 x
// 11 board the left side stands at x = 0 and the right side at x = 11, with pieces at y = 0 to 10.
// Calling it twice creates two "Board Edge" objects, while RemoveBorder looks up one.
void Creator::CreateBorders() {
    if (!bm)
        bm = BoardManager::instance;
    const auto [width, height] = bm->GetDimensions();
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    engine::Scene& scene = GetScene();
    engine::GameObject& edge = scene.CreateObject("Board Edge");

    // Makes one sprite object under the edge and returns its renderer, so that the shadow can
    // change the defaults set here, such as the sorting layer.
    auto piece = [&](const std::string& name, engine::Vec3 position, float rotation,
                     const std::shared_ptr<engine::Sprite>& sprite, bool flip_x,
                     bool flip_y) -> engine::SpriteRenderer& {
        engine::GameObject& obj = scene.CreateObject(name);
        obj.GetTransform().SetParent(&edge.GetTransform(), true);
        obj.GetTransform().SetPosition(position);
        obj.GetTransform().SetRotation(rotation);
        auto& renderer = obj.AddComponent<engine::SpriteRenderer>();
        renderer.sprite = sprite;
        renderer.flip_x = flip_x;
        renderer.flip_y = flip_y;
        renderer.sorting_layer = "Tiles";
        return renderer;
    };

    for (int i = 0; i < height; ++i) {
        piece("left_side_" + std::to_string(i), {0, static_cast<float>(i), 0}, 0, border, true,
              false);
    }
    for (int i = 0; i < height; ++i) {
        piece("right_side_" + std::to_string(i), {w, static_cast<float>(i), 0}, 0, border, false,
              false);
    }
    // The same border sprite serves all four sides: a quarter turn lays it flat for the top and
    // bottom, and the flips choose which way it faces.
    for (int i = 0; i < width; ++i) {
        piece("top_side_" + std::to_string(i), {static_cast<float>(i), h, 0}, 90, border, false,
              true);
    }
    for (int i = 0; i < width; ++i) {
        piece("bottom_side_" + std::to_string(i), {static_cast<float>(i), 0, 0}, -90, border, false,
              false);
    }
    piece("top_left_corner", {0, h, 0}, 0, corner, true, true);
    piece("top_right_corner", {w, h, 0}, 0, corner, false, true);
    piece("bottom_left_corner", {0, 0, 0}, 0, corner, true, false);
    piece("bottom_right_corner", {w, 0, 0}, 0, corner, false, false);

    engine::SpriteRenderer& shade = piece("shadow", shadow_offset, 0, shadow, false, false);
    // One sprite is stretched to the board's size, so the shadow grows with it: scale 1 on an 11 x
    // 9 board gives 11 by 9.
    shade.GetTransform().SetLocalScale({shadow_scale * w, shadow_scale * h, 0});
    shade.color = {0, 0, 0, 0.1f};
    shade.sorting_layer = "Background";
    shade.sorting_order = 1;
}

void Creator::RemoveBoard() {
    engine::Scene& scene = GetScene();
    for (const char* name : {"Pieces", "Tiles", "Objects"}) {
        engine::GameObject* container = scene.Find(name);
        if (!container)
            continue;
        engine::Transform& t = container->GetTransform();
        // Counts down because DestroyImmediate takes the child out at once; going up, the
        // remaining children would shift and some would be skipped.
        for (int i = t.ChildCount() - 1; i >= 0; --i) {
            scene.DestroyImmediate(t.GetChild(i)->GetGameObject());
        }
    }
    RemoveBorder();
}

void Creator::RemoveBorder() {
    if (engine::GameObject* edge = GetScene().Find("Board Edge")) {
        GetScene().DestroyImmediate(*edge);
    }
}

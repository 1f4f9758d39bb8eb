/*
 * Fills a rectangle of the scene with tile objects, each drawing its own sprite at random, so
 * pictures can repeat. Columns run from x up to but not including x + width: x = -2 with width 4
 * gives -2 to 1.
 */
#include "ui/ambience/randomize_bg.h"

#include <string>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/sprite_renderer.h"

void RandomizeBg::Start() {
    engine::Scene& scene = GetScene();
    engine::GameObject& background = scene.CreateObject("Background");
    engine::Random& random = engine::Random::Shared();
    for (int r = y; r < y + height; ++r) {
        for (int c = x; c < x + width; ++c) {
            engine::GameObject& tile =
                scene.CreateObject(std::to_string(c) + "_" + std::to_string(r), &background);
            tile.GetTransform().SetPosition({static_cast<float>(c), static_cast<float>(r), 0});
            auto& renderer = tile.AddComponent<engine::SpriteRenderer>();
            // With no tiles to choose from the grid is still built, but its renderers are given no
            // sprite.
            if (!bg_tiles.empty()) {
                renderer.sprite = bg_tiles[static_cast<size_t>(
                    random.Range(0, static_cast<int>(bg_tiles.size())))];
            }
            renderer.sorting_layer = "Background";
        }
    }
}

/*
 * Adds the move journal, the two last-move marks and the edge coordinates to a scene, and defines
 * the two colour palettes. The marks and the coordinates both attach to the object named "Tiles",
 * which has to exist before BuildBoardNotes runs. Both marks share one white sprite tinted by the
 * renderer, while the label sprites are made on request by a function handed to the coordinates.
 */
#include "scene/board_notes.h"

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/sprite_renderer.h"
#include "engine/gfx/font.h"
#include "engine/gfx/sprite.h"
#include "presentation/board_coordinates.h"
#include "presentation/last_move_marks.h"
#include "presentation/move_journal.h"
#include "scene/art/board_art.h"
#include "scene/art/raster.h"

namespace {

constexpr engine::Color kLabelInk{0.93f, 0.87f, 0.72f, 1};

// A cell-sized rounded square: a light wash with a firmer rim, white so that it takes the
// palette's colour.
std::shared_ptr<engine::Sprite> MarkSprite() {
    const int n = static_cast<int>(BoardArt::kPixelsPerUnit);
    art::Canvas c(n, n);
    const float h = static_cast<float>(n) / 2;
    c.Paint([&](float px, float py) {
        const float d = art::RoundBoxSd(px, py, h, h, h - 5, h - 5, 14);
        // Folding the distance about -5 gives a band from the outline to 10 pixels inside it. At d
        // = -5 the rim is 1; at d = -20 it is 0 and the 0.42 wash shows.
        const float rim = art::Cover(std::abs(d + 5) - 5);
        const float wash = d < 0 ? 0.42f : 0.0f;
        return engine::Color{1, 1, 1, std::max(rim, wash)};
    });
    return engine::Sprite::Create(c.ToTexture(), {0, 0, n, n}, {0, 0}, BoardArt::kPixelsPerUnit);
}

// A coordinate's text, a third of a square high, centred on its place.
std::function<std::shared_ptr<engine::Sprite>(const std::string&)> LabelArt() {
    constexpr int kPixels = 44;
    // A font that fails to load leaves an empty function as the result, so the label art has to be
    // tested before it is called.
    std::string error;
    std::shared_ptr<engine::Font> font =
        engine::Font::Load(engine::Font::DefaultPath(), kPixels, &error);
    if (!font)
        return nullptr;
    // Scales the text by its line height: a 54 pixel line gives 150 pixels per unit, and so 0.36
    // units.
    const float ppu = static_cast<float>(font->LineHeight()) / 0.36f;
    // The function holds a share of the font, which keeps it alive for as long as labels can be
    // asked for.
    return [font, ppu](const std::string& text) {
        auto texture = font->Render(text, kLabelInk);
        return engine::Sprite::Create(texture, {0, 0, texture->Width(), texture->Height()},
                                      {0.5f, 0.5f}, ppu);
    };
}

}  // namespace

BoardColours StandardBoardColours() {
    return {{engine::Color{0.71f, 0.19f, 0.16f, 1}, engine::Color{0.95f, 0.91f, 0.80f, 1}},
            engine::Color::White(),
            engine::Color{1.0f, 0.80f, 0.30f, 1}};
}

BoardColours ColourBlindBoardColours() {
    return {{engine::Color{0.10f, 0.30f, 0.78f, 1}, engine::Color{0.97f, 0.94f, 0.86f, 1}},
            engine::Color{1.0f, 0.55f, 0.10f, 1},
            engine::Color{0.80f, 0.20f, 0.95f, 1}};
}

void BuildBoardNotes(engine::Engine& engine) {
    engine::Scene& scene = engine.GetScene();
    auto& journal = scene.CreateObject("Move Journal").AddComponent<MoveJournal>();

    engine::GameObject& last = scene.CreateObject("Last Move");
    auto& marks = last.AddComponent<LastMoveMarks>();
    marks.journal = journal;
    // Without a "Tiles" object the field keeps its default.
    if (engine::GameObject* tiles = scene.Find("Tiles"))
        marks.tiles = *tiles;
    const auto sprite = MarkSprite();
    for (const char* name : {"From", "To"}) {
        engine::GameObject& mark = scene.CreateObject(name, &last);
        auto& r = mark.AddComponent<engine::SpriteRenderer>();
        r.sprite = sprite;
        r.sorting_layer = "Markers";
        // Below the highlight (-1) and the step markers (0) on the same layer.
        r.sorting_order = -10;
        r.color = StandardBoardColours().last_move;
        // There is no move to mark yet, so both start hidden.
        mark.SetActive(false);
        (std::string(name) == "From" ? marks.from_mark : marks.to_mark) = mark;
    }

    auto& coordinates = scene.CreateObject("Coordinates").AddComponent<BoardCoordinates>();
    if (engine::GameObject* tiles = scene.Find("Tiles"))
        coordinates.tiles = *tiles;
    coordinates.label_art = LabelArt();
    // Just outside the frame, with room for the text beyond it.
    coordinates.frame = BoardArt::kFrameThickness;
    coordinates.gap = 0.24f;
    coordinates.room = 0.48f;
}

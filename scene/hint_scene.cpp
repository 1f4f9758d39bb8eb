#include "scene/hint_scene.h"

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/sprite_renderer.h"
#include "engine/gfx/sprite.h"
#include "presentation/hint_marks.h"
#include "scene/art/board_art.h"
#include "scene/art/raster.h"
#include "scene/board_scene.h"

using art::Canvas;
using art::Color;

namespace {

constexpr int kTile = 128;
// A sky blue: apart from the gold of the selection and last-move marks, the red and ivory
// sides, and the colour-blind sides alike; the marks' shapes tell them apart as well.
constexpr Color kHint = art::Rgb(0x2fb4ff);
constexpr Color kEdge = art::Rgb(0x06263d);

// `d` is the signed distance of a line's centre; the line is drawn `width` wide in the hint
// colour with a dark edge so it reads on light and dark tiles.
Color Stroke(float d, float width) {
    const float line = std::abs(d) - width / 2;
    Color c = art::WithAlpha(kEdge, 0.85f * art::Cover(line - 2.5f));
    c = art::Mix(c, kHint, art::Cover(line));
    c.a = std::max(c.a, art::Cover(line));
    return c;
}

std::shared_ptr<engine::Sprite> Sprite(const Canvas& c, const std::string& name) {
    auto sprite = engine::Sprite::Create(c.ToTexture(), {0, 0, c.Width(), c.Height()}, {0.5f, 0.5f},
                                         BoardArt::kPixelsPerUnit);
    sprite->name = name;
    return sprite;
}

std::shared_ptr<engine::Sprite> FromSprite() {
    Canvas c(kTile, kTile);
    c.Paint([](float px, float py) { return Stroke(art::CircleSd(px, py, 64, 64, 55), 8); });
    return Sprite(c, "hint_from");
}

std::shared_ptr<engine::Sprite> ToSprite() {
    Canvas c(kTile, kTile);
    c.Paint([](float px, float py) {
        const Color frame = Stroke(art::RoundBoxSd(px, py, 64, 64, 52, 52, 14), 9);
        const float dot = art::CircleSd(px, py, 64, 64, 15);
        Color col = art::Mix(frame, art::WithAlpha(kEdge, 0.85f), art::Cover(dot - 2.5f));
        col = art::Mix(col, kHint, art::Cover(dot));
        col.a = std::max({frame.a, 0.85f * art::Cover(dot - 2.5f), art::Cover(dot)});
        return col;
    });
    return Sprite(c, "hint_to");
}

void RegisterMark(engine::Resources& res, const std::string& path,
                  std::shared_ptr<engine::Sprite> sprite) {
    res.RegisterTemplate(path, [sprite](engine::Scene& s) -> engine::GameObject& {
        engine::GameObject& mark = s.CreateObject("Hint Mark");
        auto& r = mark.AddComponent<engine::SpriteRenderer>();
        r.sprite = sprite;
        r.sorting_layer = "Markers";
        r.sorting_order = 5;
        return mark;
    });
}

}  // namespace

void BuildHintMarks(engine::Engine& engine) {
    engine::Resources& res = engine.GetResources();
    const std::string fx = kTemplateFolder + "Effects/";
    RegisterMark(res, fx + "HintFrom", FromSprite());
    RegisterMark(res, fx + "HintTo", ToSprite());
    auto& marks = engine.GetScene().CreateObject("HintMarks").AddComponent<HintMarks>();
    marks.from_mark = res.LoadTemplate(fx + "HintFrom");
    marks.to_mark = res.LoadTemplate(fx + "HintTo");
}

/*
 * Assembles interface controls as children of a given object. Each builder creates the child
 * through the parent's scene, adds the component, applies the Spot and returns a reference, so the
 * caller can adjust the control further. The larger builders are made from the smaller ones, and
 * those that need art ask UiSprites for it at the spot's own size, which keeps texture and layout
 * in step.
 */
#include "scene/ui_art/widgets.h"

#include <cmath>

#include "engine/core/scene.h"
#include "scene/ui_art/palette.h"

namespace Widgets {

namespace {

// Rounds to the nearest pixel and never goes below 1, so no sprite is requested with an empty or
// negative side: 71.6 gives 72, 0.3 gives 1.
int Pixels(float units) {
    return std::max(1, static_cast<int>(std::lround(units)));
}

}  // namespace

engine::GameObject& Group(engine::GameObject& parent, const std::string& name) {
    engine::GameObject& object = parent.GetScene().CreateObject(name, &parent);
    auto& area = object.AddComponent<engine::Control>();
    area.Stretch();
    area.raycast_target = false;
    return object;
}

engine::GameObject& Group(engine::GameObject& parent, const std::string& name, Spot spot) {
    engine::GameObject& object = Group(parent, name);
    // The other overload has just added the Control, so the lookup finds it; Place then replaces
    // the stretched layout.
    object.GetComponent<engine::Control>()->Place(spot.anchor, spot.size, spot.offset);
    return object;
}

engine::Label& Text(engine::GameObject& parent, const std::string& name, const std::string& text,
                    float font_size, engine::Color color, Spot spot, engine::TextAlign align,
                    bool title) {
    engine::GameObject& object = parent.GetScene().CreateObject(name, &parent);
    auto& label = object.AddComponent<engine::Label>();
    // Only layout and text properties are set here; whether the label takes presses is left at the
    // component's default.
    label.Place(spot.anchor, spot.size, spot.offset);
    label.text = text;
    label.font_size = font_size;
    label.color = color;
    label.align = align;
    label.font_path = title ? UiPalette::TitleFont() : UiPalette::BodyFont();
    return label;
}

engine::Image& Picture(engine::GameObject& parent, const std::string& name,
                       std::shared_ptr<engine::Sprite> sprite, Spot spot, bool blocks_presses) {
    engine::GameObject& object = parent.GetScene().CreateObject(name, &parent);
    auto& image = object.AddComponent<engine::Image>();
    image.Place(spot.anchor, spot.size, spot.offset);
    image.sprite = std::move(sprite);
    image.raycast_target = blocks_presses;
    return image;
}

engine::Image& Card(engine::GameObject& parent, const std::string& name, Spot spot) {
    // Leaves out the last argument of Picture, whose default of true makes the card stop presses.
    return Picture(parent, name, UiSprites::Card(Pixels(spot.size.x), Pixels(spot.size.y)), spot);
}

engine::InputBlocker& Blocker(engine::GameObject& parent, const std::string& name,
                              engine::Color color) {
    engine::GameObject& object = parent.GetScene().CreateObject(name, &parent);
    auto& blocker = object.AddComponent<engine::InputBlocker>();
    blocker.color = color;
    return blocker;
}

engine::Button& MakeButton(engine::GameObject& parent, const std::string& name,
                           const std::string& caption, UiSprites::ButtonStyle style, Spot spot,
                           std::function<void()> on_click, float font_size) {
    engine::GameObject& object = parent.GetScene().CreateObject(name, &parent);
    auto& image = object.AddComponent<engine::Image>();
    image.Place(spot.anchor, spot.size, spot.offset);
    image.sprite = UiSprites::Button(Pixels(spot.size.x), Pixels(spot.size.y), style);
    auto& button = object.AddComponent<engine::Button>();
    // Controls on one object share the interactive one's layout.
    button.Place(spot.anchor, spot.size, spot.offset);
    button.pressed_color = {0.82f, 0.78f, 0.72f, 1};
    // An empty function is not registered, since calling an empty std::function throws. The caller
    // can still add listeners to the returned button.
    if (on_click) {
        button.on_click.AddListener(std::move(on_click));
    }
    // Dark text goes on the bright faces and ivory on Slate and Red. A new style counts as dark
    // unless it is listed here.
    const bool light = style == UiSprites::ButtonStyle::Gold ||
                       style == UiSprites::ButtonStyle::Tab ||
                       style == UiSprites::ButtonStyle::TabActive;
    // Without a positive font_size the caption takes 40% of the height, at most 48: a height of 90
    // gives 36, and from 120 on it is 48.
    const float size = font_size > 0 ? font_size : std::min(48.0f, spot.size.y * 0.4f);
    // The caption sits a little high: the art's shadow takes the bottom pixels.
    Text(object, "Label", caption, size, light ? UiPalette::kInk : UiPalette::kIvory,
         {{0.5f, 0.5f}, {spot.size.x - 20, spot.size.y}, {0, -4}}, engine::TextAlign::Center, true)
        .wrap = false;
    return button;
}

engine::Toggle& ToggleRow(engine::GameObject& parent, const std::string& name,
                          const std::string& caption, const std::string& detail, Spot spot) {
    // The row only holds the parts together. The toggle lives on the inner object, which bears the
    // plain `name`, while the row gets the suffix.
    engine::GameObject& row = Group(parent, name + " row", spot);
    // The box leaves 8 units of the row's height free and stops growing at 72: a row of 60 gets
    // 52, a row of 100 gets 72 with its text starting at 100. Rows must be taller than 8 for the
    // box to have any size.
    const float box = std::min(72.0f, spot.size.y - 8);
    engine::GameObject& object = parent.GetScene().CreateObject(name, &row);
    auto& image = object.AddComponent<engine::Image>();
    image.Place({0, 0.5f}, {box, box});
    image.sprite = UiSprites::CheckBox(Pixels(box));
    auto& toggle = object.AddComponent<engine::Toggle>();
    toggle.Place({0, 0.5f}, {box, box});
    // The mark lies on top of the box, so it must not catch presses, or they would stop there
    // instead of reaching the toggle.
    engine::Image& mark = Picture(object, "Checkmark", UiSprites::CheckMark(Pixels(box)),
                                  {{0.5f, 0.5f}, {box, box}}, false);
    toggle.checkmark = engine::Ref<engine::Image>(mark);
    const float text_x = box + 28;
    // The caption takes the upper half of the row and the detail the lower half, both to the right
    // of the box and narrowed by text_x so that they end at the row's edge.
    Text(row, "Caption", caption, 40, UiPalette::kInk,
         {{0, 0}, {spot.size.x - text_x, spot.size.y * 0.5f}, {text_x, 2}}, engine::TextAlign::Left,
         true);
    Text(row, "Detail", detail, 28, UiPalette::kInkSoft,
         {{0, 1}, {spot.size.x - text_x, spot.size.y * 0.5f}, {text_x, -2}},
         engine::TextAlign::Left);
    return toggle;
}

}  // namespace Widgets

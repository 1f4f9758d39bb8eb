#include "ui/ambience/scale_to_screen_shape.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/control.h"

float ScaleToAspect::FactorFor(float aspect) const {
    float f = max_size;
    if (aspect > thres_mid) {
        f = mid_size;
    }
    if (aspect > thres_min) {
        f = min_size;
    }
    return f;
}

void ScaleToAspect::Start() {
    const engine::Vec2i screen = engine::Engine::Active().ScreenSize();
    if (screen.y <= 0) {
        return;
    }
    const float f = FactorFor(static_cast<float>(screen.x) / static_cast<float>(screen.y));
    // The element's own height. (An element stretched between two anchors in y takes its
    // height from its parent; only the size added to that span is scaled.)
    auto* control = GetGameObject().GetComponent<engine::Control>();
    if (control != nullptr) {
        control->size.y *= f;
    }
}

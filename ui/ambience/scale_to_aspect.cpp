#include "ui/ambience/scale_to_aspect.h"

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
    const float f =
        FactorFor(static_cast<float>(screen.x) / static_cast<float>(screen.y));
    // The element's own height: its size when its anchors meet, the size added to the anchors'
    // span when they stretch it (the span is the parent's, which this factor cannot change).
    auto* control = GetGameObject().GetComponent<engine::Control>();
    if (control != nullptr) {
        control->size.y *= f;
    }
}

#include "engine/ui/input_blocker.h"

#include "engine/ui/ui_painter.h"

namespace engine {

Rect InputBlocker::Layout(Rect /*parent*/, Rect canvas) const {
    // The whole screen, whatever its parent: a blocker's job is to cover everything.
    return canvas;
}
void InputBlocker::Draw(UiPainter& painter) const {
    painter.Fill(CanvasRect(), color);
}

void InputBlocker::OnPointerUp(Vec2 /*p*/, bool inside) {
    if (inside) {
        on_click.Invoke();
    }
}

}  // namespace engine

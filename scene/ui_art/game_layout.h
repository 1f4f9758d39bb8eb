#pragma once

#include "engine/core/game_object.h"
#include "engine/ui/control.h"

// Where the screens that show the board keep their controls, so the board stays clear: on tall
// screens a band above the board (status, banners, dice), the move list and a band of buttons
// below it; on wide screens a column on either side. The camera frames the board in what is
// left (the game screen's "Board Area").
namespace GameLayout {

inline constexpr float kTopBand = 400;
inline constexpr float kBottomBand = 152;
inline constexpr float kListBand = 264;
inline constexpr float kColumn = 420;
inline constexpr float kColumnWidth = 380;
inline constexpr float kColumnMargin = (kColumn - kColumnWidth) / 2;
// The top of the right column holds a button, its foot two rows of them (Undo and Redo over
// Resign); the move list is between.
inline constexpr float kColumnTop = 160;
inline constexpr float kColumnFoot = 262;

// The move list: between the board and the buttons when tall, in the right column when wide.
inline constexpr engine::Control::Placement kListTall{
    {0, 1}, {1, 1}, {0.5f, 1}, {-56, kListBand - 16}, {0, -kBottomBand}};
inline constexpr engine::Control::Placement kListWide{{1, 0},
                                                      {1, 1},
                                                      {1, 0},
                                                      {kColumnWidth, -(kColumnTop + kColumnFoot)},
                                                      {-kColumnMargin, kColumnTop}};

// A spot in the left column on a wide screen, `top` units down.
inline engine::Control::Placement LeftColumn(float top, float height) {
    return engine::Control::Placement::At({0, 0}, {kColumnWidth, height}, {kColumnMargin, top});
}

// Where every control of `object` goes on a wide screen.
inline void PlaceWide(engine::GameObject& object, engine::Control::Placement wide) {
    for (const auto& c : object.Components()) {
        if (auto* control = dynamic_cast<engine::Control*>(c.get()))
            control->wide = wide;
    }
}

}  // namespace GameLayout

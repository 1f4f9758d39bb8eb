#pragma once

#include <array>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/gfx/color.h"

namespace engine {
class Toggle;
}
class BoardCoordinates;
class LastMoveMarks;

// What tells the two sides and the board's markers apart.
struct BoardColours {
    std::array<engine::Color, 2> teams;  // attackers, defenders
    engine::Color markers;               // path markers and team highlights
    engine::Color last_move;             // the squares of the last move
};

// Sets `colours` on the match controller (pieces laid from now on), on the pieces and markers
// on the board and on the last-move marks.
void ApplyBoardColours(const BoardColours& colours, LastMoveMarks* marks);

// How the board is shown, as chosen in Options and kept between runs: the coordinates along
// its edges (on unless turned off) and the palette, the usual one or one that stays distinct
// for the common colour-vision deficiencies (red-green and blue-yellow). The scene binds the
// two toggles to SetCoordinates and SetColourBlind.
class ViewOptions : public engine::Component {
  public:
    static constexpr const char* kCoordinatesKey = "board_coordinates";
    static constexpr const char* kColourBlindKey = "colour_blind_palette";

    // Set in the scene.
    BoardColours standard{};
    BoardColours colour_blind{};
    engine::Ref<BoardCoordinates> coordinates;
    engine::Ref<LastMoveMarks> marks;
    engine::Ref<engine::Toggle> coordinates_toggle;
    engine::Ref<engine::Toggle> colour_blind_toggle;

    bool ShowsCoordinates() const { return coordinates_on_; }
    bool ColourBlind() const { return colour_blind_on_; }
    const BoardColours& Colours() const { return colour_blind_on_ ? colour_blind : standard; }
    void SetCoordinates(bool on);
    void SetColourBlind(bool on);

  protected:
    void Start() override;

  private:
    void Apply();

    bool coordinates_on_ = true;
    bool colour_blind_on_ = false;
};

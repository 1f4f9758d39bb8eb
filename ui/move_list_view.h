#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/gfx/color.h"

namespace engine {
class Control;
class Image;
class Label;
}  // namespace engine
class MoveJournal;

// The moves of a match in a numbered list, one line per pair of moves (the attackers' then
// the defenders'), with the current move marked. The lines that fit the list's area are
// shown, scrolled to the current move whenever it changes and by Scroll otherwise; tapping a
// move reports its index. While `journal` is set the list follows the match on the
// board, its latest move current; otherwise SetMoves fills it.
class MoveListView : public engine::Component {
  public:
    struct Row {
        engine::Ref<engine::GameObject> object;
        engine::Ref<engine::Label> number;
        std::array<engine::Ref<engine::Label>, 2> moves;
        std::array<engine::Ref<engine::Image>, 2> backs;
    };

    // Set in the scene: the lines top to bottom, `row_height` apart, in `area`.
    std::vector<Row> rows;
    engine::Ref<engine::Control> area;
    float row_height = 52;
    engine::Color back{0, 0, 0, 0};
    engine::Color current_back{1, 1, 1, 0.5f};
    engine::Ref<MoveJournal> journal;

    engine::Event<int> on_pick;

    // `current`: the index of the move to mark, -1 none.
    void SetMoves(std::vector<std::string> moves, int current);
    const std::vector<std::string>& Moves() const { return moves_; }
    int Current() const { return current_; }
    // By whole lines, kept within the list.
    void Scroll(int lines);
    // The line shown first (0: moves 1 and 2) and how many lines the area holds.
    int FirstLine() const { return first_line_; }
    int VisibleLines() const;
    // A tap on the shown line `row`, side 0 or 1.
    void Pick(int row, int side);

  protected:
    void LateUpdate() override;

  private:
    int Lines() const { return static_cast<int>((moves_.size() + 1) / 2); }
    void KeepCurrentInView();
    void Refresh();

    std::vector<std::string> moves_;
    int current_ = -1;
    int first_line_ = 0;
    int shown_capacity_ = -1;
    uint64_t seen_revision_ = UINT64_MAX;
};

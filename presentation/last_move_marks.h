#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "rules/move.h"

class MoveJournal;

// The squares the last move left and reached, for both sides: two marks laid on the cells
// (placed at the cell's lower-left corner, as tiles are). While `follow` is on they follow the
// journal's latest move; a replay turns it off and marks the move it shows.
class LastMoveMarks : public engine::Component {
  public:
    // Set in the scene.
    engine::Ref<MoveJournal> journal;
    engine::Ref<engine::GameObject> from_mark;
    engine::Ref<engine::GameObject> to_mark;
    // Container "Tiles": without a board laid there is nothing to mark.
    engine::Ref<engine::GameObject> tiles;
    bool follow = true;

    void Mark(const Tafl::Move& move);
    void Clear();
    // Off: the marks stay as Mark and Clear leave them. On: the journal's latest move again.
    void SetFollow(bool on);

  protected:
    void LateUpdate() override;

  private:
    uint64_t seen_revision_ = UINT64_MAX;
};

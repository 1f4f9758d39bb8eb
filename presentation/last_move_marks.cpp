/*
 * Keeps two reusable marks on the last move's squares, moving and toggling them instead of
 * creating new ones. While following, LateUpdate compares the journal's revision with the last one
 * seen and redraws on a difference.
 */
#include "presentation/last_move_marks.h"

#include "engine/core/game_object.h"
#include "presentation/move_journal.h"

namespace {

void Put(const engine::Ref<engine::GameObject>& mark, Tafl::Point square) {
    if (!mark)
        return;
    mark->GetTransform().SetPosition(
        {static_cast<float>(square.x), static_cast<float>(square.y), 0});
    mark->SetActive(true);
}

}  // namespace

void LastMoveMarks::Mark(const Tafl::Move& move) {
    Put(from_mark, move.from);
    Put(to_mark, move.to);
}

void LastMoveMarks::Clear() {
    if (from_mark)
        from_mark->SetActive(false);
    if (to_mark)
        to_mark->SetActive(false);
}

void LastMoveMarks::SetFollow(bool on) {
    follow = on;
    // The largest value stands for "nothing seen yet", so the next LateUpdate redraws.
    seen_revision_ = UINT64_MAX;
    Clear();
}

void LastMoveMarks::LateUpdate() {
    // No tiles means no board: marks go, even when not following.
    if (tiles && tiles->GetTransform().Children().empty()) {
        Clear();
        seen_revision_ = UINT64_MAX;
        return;
    }
    if (!follow || !journal || journal->Revision() == seen_revision_)
        return;
    seen_revision_ = journal->Revision();
    if (const JournalEntry* last = journal->Last())
        Mark(last->move);
    else
        Clear();
}

/*
 * Shows a window of lines onto a longer list of moves, reusing a fixed set of rows. New moves
 * arrive through SetMoves, either from a caller or from LateUpdate when the journal's revision has
 * changed; first_line_ is then shifted to hold the current move, and Refresh writes the visible
 * rows. Scroll shifts the same window without touching the current move, and Pick turns a tapped
 * row back into a move index for on_pick.
 */
#include "ui/move_list_view.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "presentation/move_journal.h"

void MoveListView::SetMoves(std::vector<std::string> moves, int current) {
    moves_ = std::move(moves);
    current_ = current;
    KeepCurrentInView();
    Refresh();
}

int MoveListView::VisibleLines() const {
    if (!area || row_height <= 0)
        return static_cast<int>(rows.size());
    // Part lines are dropped: an area 300 high with rows of 52 holds 5 lines. The result is also
    // capped by the number of rows there are to write into.
    const int fit = static_cast<int>(area->CanvasRect().h / row_height);
    return std::clamp(fit, 1, static_cast<int>(rows.size()));
}

void MoveListView::Scroll(int lines) {
    const int last_first = std::max(0, Lines() - VisibleLines());
    first_line_ = std::clamp(first_line_ + lines, 0, last_first);
    Refresh();
}

void MoveListView::Pick(int row, int side) {
    // With first_line_ 3, row 2 and side 1 this is move index 11.
    const int index = (first_line_ + row) * 2 + side;
    if (row < 0 || side < 0 || side > 1 || index >= static_cast<int>(moves_.size()))
        return;
    on_pick.Invoke(index);
}

void MoveListView::LateUpdate() {
    if (journal && journal->Revision() != seen_revision_) {
        seen_revision_ = journal->Revision();
        std::vector<std::string> texts;
        texts.reserve(journal->Entries().size());
        for (const JournalEntry& e : journal->Entries())
            texts.push_back(e.text);
        const int current = static_cast<int>(texts.size()) - 1;
        SetMoves(std::move(texts), current);
    }
    // A new window shape holds another number of lines.
    if (VisibleLines() != shown_capacity_) {
        KeepCurrentInView();
        Refresh();
    }
}

void MoveListView::KeepCurrentInView() {
    const int visible = VisibleLines();
    const int last_first = std::max(0, Lines() - visible);
    if (current_ >= 0) {
        const int line = current_ / 2;
        if (line < first_line_)
            first_line_ = line;
        else if (line >= first_line_ + visible)
            first_line_ = line - visible + 1;
    }
    first_line_ = std::clamp(first_line_, 0, last_first);
}

void MoveListView::Refresh() {
    shown_capacity_ = VisibleLines();
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const int line = first_line_ + static_cast<int>(r);
        const bool shown = static_cast<int>(r) < shown_capacity_ && line < Lines();
        if (row.object)
            row.object->SetActive(shown);
        if (!shown)
            continue;
        if (row.number)
            row.number->text = std::to_string(line + 1) + ".";
        for (int side = 0; side < 2; ++side) {
            const size_t index = static_cast<size_t>(line * 2 + side);
            // An odd number of moves leaves the second side of the last line blank.
            if (row.moves[side])
                row.moves[side]->text = index < moves_.size() ? moves_[index] : "";
            if (row.backs[side])
                row.backs[side]->color = static_cast<int>(index) == current_ ? current_back : back;
        }
    }
}

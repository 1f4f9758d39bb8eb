/*
 * Keeps widgets in step with state held elsewhere. OnlineOnly, PageTabs and RuleRowShade compare
 * or repaint on every update, while the pager, the choice row and the result fold do their work in
 * a method that buttons or other code can call. Most references are tested before use, so a partly
 * wired component skips what it lacks.
 */
#include "scene/ui_art/ui_behaviours.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/selectable.h"
#include "engine/ui/toggle.h"
#include "match/game_manager.h"
#include "scene/ui_art/palette.h"
#include "scene/ui_art/rules_text.h"

void OnlineOnly::Apply() {
    const bool online = GameManager::instance && GameManager::instance->online_enabled;
    // Only ever hides: switching online play on again does not bring the object back from here.
    if (!online && GetGameObject().ActiveSelf()) {
        GetGameObject().SetActive(false);
    }
}

namespace {

// The button's caption dims with its art.
void Usable(const engine::Ref<engine::Selectable>& button, bool usable) {
    if (!button) {
        return;
    }
    button->interactable = usable;
    if (auto* caption = button->GetGameObject().GetComponentInChildren<engine::Label>(true)) {
        caption->color.a = usable ? 1.0f : button->disabled_color.a;
    }
}

}  // namespace

void RulesPager::ShowPage(int index) {
    const auto& pages = RulesPages();
    const int count = static_cast<int>(pages.size());
    // Clamping makes turning past either end harmless: with six pages, asking for index 6 shows
    // page 5 again, as "6 / 6".
    page_ = std::clamp(index, 0, count - 1);
    const RulesPage& page = pages[static_cast<size_t>(page_)];
    if (title) {
        title->text = page.title;
    }
    if (body) {
        body->text = page.body;
    }
    if (page_number) {
        page_number->text = std::to_string(page_ + 1) + " / " + std::to_string(count);
    }
    Usable(previous, page_ > 0);
    Usable(next, page_ < count - 1);
}

void ChoiceRow::Choose(int index) {
    chosen_ = index;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (engine::Image* image = buttons[i].Get()) {
            const bool is_chosen = static_cast<int>(i) == index;
            image->sprite = is_chosen ? chosen[i] : normal[i];
        }
    }
}

void PageTabs::Update() {
    const bool first = first_page && first_page->ActiveSelf();
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (engine::Image* tab = tabs[i].Get()) {
            // Tab 0 is active when the first page shows, tab 1 when it does not; comparing the two
            // truths covers both cases.
            tab->sprite = (i == 0) == first ? active[i] : normal[i];
        }
    }
}

void RuleRowShade::Update() {
    for (const Row& row : rows) {
        const auto* toggle = dynamic_cast<const engine::Toggle*>(row.toggle.Get());
        const bool usable = toggle != nullptr && toggle->interactable;
        const float alpha = usable ? 1.0f : 0.5f;
        if (row.caption) {
            row.caption->color = UiPalette::kInk;
            // Set after the colour, because the assignment above overwrites alpha too.
            row.caption->color.a = alpha;
        }
        if (row.detail) {
            row.detail->color = UiPalette::kInkSoft;
            row.detail->color.a = alpha;
        }
    }
}

void ResultFold::Fold(bool folded) {
    if (card) {
        card->SetActive(!folded);
    }
    if (strip) {
        strip->SetActive(folded);
    }
    // The winner line is copied at the moment of folding, so a later change to it does not reach
    // the strip until the next fold.
    if (folded && summary && winner) {
        summary->text = winner->text;
        summary->color = winner->color;
    }
}

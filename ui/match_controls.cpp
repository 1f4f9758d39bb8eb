/*
 * Keeps the match buttons and the menu's Continue in step with GameManager by asking it again
 * rather than storing its answers. UndoRedoControls asks on each LateUpdate, while ContinueOffer
 * asks on Start and on each later enable. Both treat a missing GameManager as nothing to offer and
 * hide their buttons.
 */
#include "ui/match_controls.h"

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "match/game_manager.h"

void UndoRedoControls::LateUpdate() {
    GameManager* gm = GameManager::instance.Get();
    const bool shown = gm != nullptr && !gm->isOnline() && !gm->MatchDecided();
    for (auto [button, can] : {std::pair{undo.Get(), gm != nullptr && gm->CanUndo()},
                               std::pair{redo.Get(), gm != nullptr && gm->CanRedo()},
                               std::pair{hint.Get(), gm != nullptr && gm->CanAskHint()}}) {
        if (button == nullptr)
            continue;
        button->GetGameObject().SetActive(shown);
        button->interactable = can;
    }
}

void ContinueOffer::Start() {
    started_ = true;
    Refresh();
}

void ContinueOffer::OnEnable() {
    // Before Start the data folder may not be set yet.
    if (started_)
        Refresh();
}

void ContinueOffer::Refresh() {
    const bool saved = GameManager::instance && GameManager::instance->HasSavedMatch();
    if (button)
        button->SetActive(saved);
    if (subtitle)
        subtitle->SetActive(!saved);
}

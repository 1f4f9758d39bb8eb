#include "rules/components/square_behaviours.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "match/game_manager.h"

void ExitObject::PieceEnter(const Tafl::Piece& piece) {
    if (GameManager::instance)
        GameManager::instance->TriggerWin(piece.team, WinReason::KingEscaped);
    if (exit_effect)
        GetScene().Instantiate(*exit_effect, &GetGameObject());
}

void ExitTile::PieceEnter(const Tafl::Piece& piece) {
    if (GameManager::instance)
        GameManager::instance->TriggerWin(piece.team, WinReason::KingEscaped);
}

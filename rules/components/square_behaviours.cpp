/*
 * Spawns the exit's effect when a piece enters; without a configured effect, entering does
 * nothing.
 */
#include "rules/components/square_behaviours.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

void ExitObject::PieceEnter(const Tafl::Piece&) {
    if (exit_effect)
        GetScene().Instantiate(*exit_effect, &GetGameObject());
}

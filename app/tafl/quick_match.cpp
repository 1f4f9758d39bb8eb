/*
 * Looks a map up by name and hands its board to the match controller as a local game, leaving the
 * controller untouched on failure.
 */
#include "app/tafl/quick_match.h"

#include <iostream>

#include "boards/components/maps.h"
#include "engine/core/engine.h"
#include "match/game_manager.h"

bool StartLocalMatch(engine::Engine& engine, const std::string& map) {
    engine.Frame();
    Tafl::BoardPtr board = Maps::instance ? Maps::instance->GetMap(map) : nullptr;
    // A missing controller ends in the same message as an unknown name.
    if (board == nullptr || !GameManager::instance) {
        std::cerr << "error: --play: no built-in map named \"" << map << "\"\n";
        return false;
    }
    GameManager& gm = *GameManager::instance;
    gm.mode = GameManager::GameMode::Local;
    gm.ToGame(board, 0, 0);
    return true;
}

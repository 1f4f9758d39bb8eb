#include "app/tafl/autoplay.h"

#include <filesystem>
#include <iostream>

#include "boards/components/maps.h"
#include "boards/serialize.h"
#include "engine/core/engine.h"
#include "engine/platform/headless/headless_platform.h"
#include "match/auto_player.h"
#include "match/game_manager.h"

namespace {

constexpr double kFrameTime = 1.0 / 60.0;

void Step(engine::HeadlessPlatform& platform, engine::Engine& engine) {
    platform.Advance(kFrameTime);
    engine.Frame();
}

Tafl::BoardPtr FindBoard(const std::string& map) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(map, ec)) {
        return Serialize::LoadBoard(map, std::filesystem::path(map).extension() != ".json");
    }
    return Maps::instance ? Maps::instance->GetMap(map) : nullptr;
}

}  // namespace

int RunAutoplay(engine::HeadlessPlatform& platform, engine::Engine& engine, const std::string& map,
                double max_game_seconds) {
    auto& player = engine.GetScene().CreateObject("AutoPlayer").AddComponent<AutoPlayer>();
    player.report = [](const std::string& line) { std::cout << line << '\n' << std::flush; };
    Step(platform, engine);  // every component starts; the controller enters the menu

    Tafl::BoardPtr board;
    try {
        board = FindBoard(map);
    } catch (const std::exception& e) {
        std::cerr << "error: " << map << ": " << e.what() << '\n';
        return 1;
    }
    if (board == nullptr) {
        std::cerr << "error: no built-in map or board file named \"" << map << "\"\n";
        return 1;
    }
    GameManager& gm = *GameManager::instance;
    gm.mode = GameManager::GameMode::AI;
    std::cout << "map: " << (board->name.empty() ? map : board->name) << " (" << board->width
              << " x " << board->height << ")\n";
    gm.ToGame(board, 1.0f, 0);

    const double end = engine.GetClock().time + max_game_seconds;
    while (!player.Finished() && engine.Running() && engine.GetClock().time < end) {
        Step(platform, engine);
    }
    if (!player.Finished()) {
        std::cerr << "error: the match did not finish within " << max_game_seconds
                  << " s of game time\n";
        return 2;
    }
    return 0;
}

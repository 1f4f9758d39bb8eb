/*
 * Plays one match to its end on simulated time, with no window. RunAutoplay adds the player
 * component, runs one frame so that the components start, loads the board and hands it to the
 * match controller. From then on it only steps frames, and the player reports each line of text
 * through a callback. The loop ends when the player has finished, the engine stops or the game
 * time runs out.
 */
#include "app/tafl/autoplay.h"

#include <filesystem>
#include <iostream>

#include "boards/map_lookup.h"
#include "boards/serialize.h"
#include "engine/core/engine.h"
#include "engine/platform/headless/headless_platform.h"
#include "match/auto_player.h"
#include "match/game_manager.h"

namespace {

// Game seconds per step, whatever the real time taken: a limit of 14400 seconds allows about
// 864000 frames.
constexpr double kFrameTime = 1.0 / 60.0;

void Step(engine::HeadlessPlatform& platform, engine::Engine& engine) {
    platform.Advance(kFrameTime);
    engine.Frame();
}

// A board file (binary unless it ends in .json), else a built-in map's name in any case. Null,
// with the reason on stderr, when neither can be read.
Tafl::BoardPtr FindBoard(const std::string& map, const std::string& assets) {
    // Declared outside the try so that the handler can name the path; it is still empty if the
    // lookup itself threw.
    BoardSource source;
    try {
        source = FindBoardSource(map, assets + "/maps");
        const bool binary =
            !source.built_in && std::filesystem::path(source.path).extension() != ".json";
        return Serialize::LoadBoard(source.path, binary, [](const std::string&) {});
    } catch (const std::exception& e) {
        std::cerr << "error: " << (source.path.empty() ? "" : source.path + ": ") << e.what()
                  << '\n';
        return nullptr;
    }
}

}  // namespace

int RunAutoplay(engine::HeadlessPlatform& platform, engine::Engine& engine, const std::string& map,
                double max_game_seconds) {
    auto& player = engine.GetScene().CreateObject("AutoPlayer").AddComponent<AutoPlayer>();
    player.report = [](const std::string& line) { std::cout << line << '\n' << std::flush; };
    Step(platform, engine);  // every component starts; the controller enters the menu

    const Tafl::BoardPtr board = FindBoard(map, engine.GetResources().AssetsRoot());
    if (board == nullptr)
        return 1;
    GameManager& gm = *GameManager::instance;
    gm.mode = GameManager::GameMode::AI;
    gm.save_matches = false;
    std::cout << "map: " << (board->name.empty() ? map : board->name) << " (" << board->width
              << " x " << board->height << ")\n";
    gm.ToGame(board, 1.0f, 0);

    // Counted from the clock after the first frame and the board load, in game time rather than
    // wall time.
    const double end = engine.GetClock().time + max_game_seconds;
    while (!player.Finished() && engine.Running() && engine.GetClock().time < end) {
        Step(platform, engine);
    }
    if (!player.Finished()) {
        std::cerr << "error: the match did not finish within " << max_game_seconds
                  << " s of game time\n";
        // Differs from the 1 returned for an unreadable board, so a caller can tell the two apart.
        return 2;
    }
    return 0;
}

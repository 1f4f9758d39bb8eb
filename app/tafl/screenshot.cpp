/*
 * Plays a scene without a window and saves one picture of it. The platform, the engine and the
 * scene are built in that order, since each is made from the one before. With a map named, a frame
 * loop then runs a computer match up to the wanted number of moves; without one the scene stays as
 * built. Both ways end in a short settling run, the capture and the PNG.
 */
#include "app/tafl/screenshot.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "boards/components/maps.h"
#include "engine/core/engine.h"
#include "engine/gfx/texture.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "match/auto_player.h"
#include "match/game_manager.h"
#include "scene/game_scene.h"

namespace {

// Frames for `seconds` of real time: the offscreen platform's clock is the wall clock.
void RunFrames(engine::Engine& engine, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The 4 ms sleep holds this to about 250 frames a second, so 1.5 seconds gives at most some
    // 375 frames.
    while (std::chrono::steady_clock::now() < end && engine.Running()) {
        engine.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
}

}  // namespace

int RunScreenshot(const ScreenshotOptions& o) {
    std::string error;
    auto platform = engine::CreateSdlOffscreenPlatform(o.size, &error);
    if (platform == nullptr) {
        std::cerr << "error: no offscreen renderer: " << error << '\n';
        return 1;
    }
    engine::Engine engine(*platform, o.assets_dir);
    engine.OpenSettings(o.data_dir);
    engine.GetSettings()->SetString("played_before", "true");
    BuildGameScene(engine, GameSceneOptions{false, o.data_dir, false});
    engine.Frame();

    // An empty name skips the match, which leaves the menu on screen.
    if (!o.map.empty()) {
        Tafl::BoardPtr board = Maps::instance ? Maps::instance->GetMap(o.map) : nullptr;
        if (board == nullptr) {
            std::cerr << "error: no built-in map named \"" << o.map << "\"\n";
            return 1;
        }
        // A match against the computer, as a player meets it: its replies are shown (and the
        // camera follows them) the way the game shows them.
        auto& player = engine.GetScene().CreateObject("AutoPlayer").AddComponent<AutoPlayer>();
        GameManager& gm = *GameManager::instance;
        gm.mode = GameManager::GameMode::AI;
        gm.save_matches = false;
        gm.ToGame(board, 1.0f, 0);
        // The wait grows with the moves asked for: the default 6 allows 60 + 5 * 6 = 90 seconds.
        const auto give_up =
            std::chrono::steady_clock::now() + std::chrono::seconds(60 + 5 * o.moves);
        // Running out of time or reaching the end of the match early is no error here: the picture
        // is then taken of whatever position was reached.
        while (player.MovesPlayed() < o.moves && !player.Finished() &&
               std::chrono::steady_clock::now() < give_up && engine.Running()) {
            engine.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        // The second player goes before the settling frames, so that it adds no further move while
        // they run. The reference `player` must not be used after this.
        engine.GetScene().Destroy(player.GetGameObject());
    }
    RunFrames(engine, 1.5);  // let animations and fades settle
    const std::shared_ptr<engine::Texture> frame = engine.CaptureScreen();
    if (frame == nullptr || !frame->WritePng(o.file, &error)) {
        std::cerr << "error: cannot write " << o.file << ": " << error << '\n';
        return 1;
    }
    std::cout << "wrote " << o.file << '\n';
    return 0;
}

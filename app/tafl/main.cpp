// tafl: the game.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include "app/tafl/app_paths.h"
#include "app/tafl/autoplay.h"
#include "app/tafl/quick_match.h"
#include "app/tafl/screenshot.h"
#include "app/tafl/window_capture.h"
#include "app/tafl/window_placement.h"
#include "engine/base/folder_lock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/settings.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "scene/game_scene.h"
#include "scene/sounds/audio_recorder.h"

namespace {

// What the command line asked for. An empty string means the option was not given, and so does
// port 0, which the parser's range of 1 to 65535 keeps a user from entering. The other initial
// values are the defaults in effect.
struct Options {
    bool headless = false;
    std::string autoplay;
    std::string data_dir;
    std::string assets_dir;
    int frames = 1;
    std::string screenshot;
    std::string map = "Copenhagen";
    std::string play;
    std::string size = "1080x1920";
    bool menu = false;
    int moves = 6;
    std::string capture;
    double capture_after = 3;
    bool print_paths = false;
    bool verbose = false;
    std::string audio_out;
    double max_game_seconds = 4 * 3600;
    bool online = false;
    bool online_given = false;
    std::string server;
    int port = 0;
};

// Where the window was left last run, else the phone's shape fitted to the display.
std::unique_ptr<engine::Platform> MakeWindow(const std::string& data_dir) {
    engine::SdlWindowOptions window;
    window.title = "Tafl";
    window.size = {720, 1280};
    // Reads the settings file through a temporary of its own, because the window must exist before
    // the engine that opens the settings for the run.
    window.placement = StoredWindowPlacement(engine::Settings(data_dir + "/settings.json"));
    std::string error;
    auto platform = engine::CreateSdlWindowPlatform(window, &error);
    if (platform == nullptr)
        std::cerr << "error: cannot open a window: " << error << '\n';
    return platform;
}

// Writes the run's recording, if there is one; a recording that cannot be written fails the run.
int SaveAudio(const AudioRecorder* recorder, const std::string& path, int status) {
    std::string error;
    if (recorder != nullptr && !recorder->Save(path, &error)) {
        std::cerr << "error: --audio-out: " << error << '\n';
        // An earlier failure keeps its own code: status 2 stays 2, while 0 becomes 1.
        return status != 0 ? status : 1;
    }
    return status;
}

// One game at a time on a data folder, so that two never save over each other: the second says
// who holds it and stops (a folder that cannot be locked is only warned about).
bool HoldDataFolder(const engine::FolderLock& lock, const std::string& data) {
    switch (lock.GetState()) {
        case engine::FolderLock::State::Held:
            return true;
        case engine::FolderLock::State::InUse:
            std::cerr << "error: the data folder " << data << " is in use by "
                      << (lock.Holder() > 0 ? "process " + std::to_string(lock.Holder())
                                            : std::string("another process"))
                      << "; close that game or give another --data-dir\n";
            return false;
        case engine::FolderLock::State::Failed:
            std::cerr << "warning: " << lock.Error() << "; settings may not be kept\n";
            // Counts as held, so the game goes on without a lock.
            return true;
    }
    return true;
}

// Debug lines (every search, every turn) only when asked for.
bool DebugWanted(const Options& o) {
    // Only the exact value 1 turns debug lines on; other values count as unset.
    const char* env = std::getenv("TAFL_DEBUG");
    return o.verbose || (env != nullptr && std::string(env) == "1");
}

// Carries out one run and returns the exit status. The modes are tried in a fixed order: printing
// paths, a screenshot, autoplay, headless frames, then the window. The first two return before any
// platform or engine is made here.
int Run(const Options& o) {
    engine::Log::ShowDebug(DebugWanted(o));
    const std::string assets = engine::ResolveAssetsDir(o.assets_dir, DefaultAssetsDir());
    const std::string data = engine::ResolveDataDir(o.data_dir, DefaultDataDir());
    // Answered before the lock is taken, so the folders can be printed while a game is using them.
    if (o.print_paths) {
        std::cout << "assets: " << assets << "\ndata: " << data << '\n';
        return 0;
    }
    // Declared ahead of the platform and the engine, so it is destroyed after both and covers
    // their whole lifetime. Screenshot runs go through it too.
    const engine::FolderLock lock(data);
    if (!HoldDataFolder(lock, data))
        return 1;
    if (!o.screenshot.empty()) {
        ScreenshotOptions shot;
        shot.file = o.screenshot;
        // An empty map name stands for the menu, so --menu wins over --map.
        shot.map = o.menu ? "" : o.map;
        shot.moves = o.moves;
        // Both numbers must be read, each from 16 to 8192 inclusive: "1080x1920" yields two, while
        // "1080" yields one and is refused.
        if (std::sscanf(o.size.c_str(), "%dx%d", &shot.size.x, &shot.size.y) != 2 ||
            shot.size.x < 16 || shot.size.y < 16 || shot.size.x > 8192 || shot.size.y > 8192) {
            std::cerr << "error: --size takes WIDTHxHEIGHT, e.g. 1080x1920\n";
            return 1;
        }
        shot.data_dir = data;
        shot.assets_dir = assets;
        return RunScreenshot(shot);
    }
    // Must outlive the engine, which is built on a reference to it; declaring it first makes it
    // the later of the two to be destroyed.
    std::unique_ptr<engine::Platform> platform;
    // Non-owning view of the same object, set only for a run without a window. The code below uses
    // it both to drive frames and to test which kind of run this is.
    engine::HeadlessPlatform* headless = nullptr;
    // Autoplay implies headless, so --headless need not be given with it.
    if (o.headless || !o.autoplay.empty()) {
        auto h = std::make_unique<engine::HeadlessPlatform>(engine::Vec2i{1080, 1920});
        headless = h.get();
        platform = std::move(h);
    } else {
        platform = MakeWindow(data);
        if (platform == nullptr)
            return 1;
    }
    engine::Engine engine(*platform, assets);
    engine.OpenSettings(data);
    // Online play: the stored switch unless the command line says; the server's address and
    // port given here are remembered as the stored settings the session reads.
    engine::Settings& settings = *engine.GetSettings();
    // Written before the scene is built, so that what the scene reads already includes the command
    // line's values. Without the options the stored ones stay as they are.
    if (!o.server.empty())
        settings.SetString("server_address", o.server);
    if (o.port != 0)
        settings.SetFloat("server_port", static_cast<float>(o.port));
    // With --online=false the option was given and its value is false, so a stored "true" is
    // overridden. Without the flag, any stored text other than "true" means offline.
    const bool online = o.online_given ? o.online : settings.GetString("online_enabled") == "true";
    BuildGameScene(engine, GameSceneOptions{online, data, false});
    // Has to come before the recorder is started, which dereferences the headless pointer.
    if (!o.audio_out.empty() && headless == nullptr) {
        std::cerr << "error: --audio-out records a --headless or --autoplay run\n";
        return 1;
    }
    // Stays null when no recording was asked for, and SaveAudio then passes the status through
    // unchanged.
    const AudioRecorder* recorder =
        o.audio_out.empty() ? nullptr : &StartAudioRecording(engine, *headless);
    if (!o.play.empty() && !StartLocalMatch(engine, o.play))
        return 1;

    // Tested before the plain headless case, because an autoplay run has a headless platform as
    // well and would otherwise stop after the frame count. The match is an argument of SaveAudio,
    // so it is over before the recording is written, and one that ran out of time is still saved.
    if (!o.autoplay.empty())
        return SaveAudio(recorder, o.audio_out,
                         RunAutoplay(*headless, engine, o.autoplay, o.max_game_seconds));
    if (headless != nullptr) {
        // Each pass advances a sixtieth of a second, so --frames 120 plays two seconds of game
        // time. The loop ends early if the engine stops running.
        for (int i = 0; i < o.frames && engine.Running(); ++i) {
            headless->Advance(1.0 / 60.0);
            engine.Frame();
            // The server answers in real time: an online run keeps pace with it.
            if (online)
                std::this_thread::sleep_for(std::chrono::microseconds(16'667));
        }
        engine.Quit();
        return SaveAudio(recorder, o.audio_out, 0);
    }
    // Stays 0 for an ordinary window run; only a capture can change it.
    int status = 0;
    if (o.capture.empty())
        engine.Run();
    else
        status = RunAndCaptureWindow(engine, o.capture_after, o.capture);
    // Asked for while the platform is still alive. When it gives no placement, the one stored
    // earlier is kept.
    if (const auto placement = platform->WindowPlacement())
        StoreWindowPlacement(settings, *placement);
    return status;
}

}  // namespace

// Declares the options, parses them into Options and hands over to Run. The checks attached here
// reject bad numbers during parsing; rules that involve several options, such as --audio-out
// needing a run without a window, are left to Run.
int main(int argc, char** argv) {
    CLI::App app{"Tafl: the attackers try to capture the King, the defenders try to get him out"};
    Options o;
    app.add_flag("--headless", o.headless, "run the game scene with no window");
    app.add_option("--autoplay", o.autoplay,
                   "play a computer-versus-computer match on MAP (a built-in map's name or a "
                   "board file), print the moves and the result, and exit");
    app.add_option("--frames", o.frames, "headless: frames to run (default 1)")
        ->check(CLI::PositiveNumber);
    app.add_option("--max-game-seconds", o.max_game_seconds,
                   "autoplay: give up after this much game time")
        ->check(CLI::PositiveNumber);
    app.add_option("--screenshot", o.screenshot,
                   "render a match in progress (or the menu) offscreen and write it to this PNG");
    app.add_option("--play", o.play,
                   "start a two-player match on this built-in map at once, past the menu");
    app.add_option("--map", o.map, "screenshot: the built-in map to show (default Copenhagen)");
    app.add_flag("--menu", o.menu, "screenshot: show the menu instead of a match");
    app.add_option("--moves", o.moves,
                   "screenshot: moves played before the picture against the computer, both "
                   "sides counted (default 6)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--size", o.size, "screenshot: WIDTHxHEIGHT in pixels (default 1080x1920)");
    app.add_option("--capture", o.capture,
                   "window: after --capture-after seconds, write what the window shows to this "
                   "PNG and quit");
    app.add_option("--capture-after", o.capture_after, "window: seconds before --capture")
        ->check(CLI::NonNegativeNumber);
    // A run that opens a window refuses this option, but only after the window and the scene have
    // been made.
    app.add_option("--audio-out", o.audio_out,
                   "headless: write what the run plays to this WAV file (and the moments of "
                   "moves and captures beside it, FILE.labels.txt)");
    app.add_flag("--paths", o.print_paths, "print the assets and data folders in use and exit");
    app.add_flag("--verbose", o.verbose,
                 "log the flow of the game too (every search, every turn; also TAFL_DEBUG=1)");
    app.add_option("--data-dir", o.data_dir, "the data folder (also TAFL_DATA_DIR)");
    app.add_option("--assets", o.assets_dir, "the assets folder (also TAFL_ASSETS)");
    CLI::Option* online = app.add_flag(
        "--online", o.online,
        "play online against the matchmaking server (--online=false: offline; default: the "
        "stored setting online_enabled)");
    app.add_option("--server", o.server,
                   "online: the matchmaking server's IPv4 address (default 127.0.0.1; remembered)");
    app.add_option("--port", o.port, "online: the server's TCP port (default 8080; remembered)")
        ->check(CLI::Range(1, 65535));
    // The macro returns from main itself on a parse error or after --help, so the lines below see
    // only options that parsed.
    CLI11_PARSE(app, argc, argv);
    // The bool alone cannot tell --online=false from no flag at all; the count can, and it is
    // known only after parsing.
    o.online_given = online->count() > 0;
    // Exceptions derived from std::exception that escape Run end as a message and status 1. By
    // then its locals, the folder lock among them, have been destroyed.
    try {
        return Run(o);
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
        return 1;
    }
}

// tafl in a browser: the same game scene on the web platform, its frames driven by the
// browser. web_start.js has loaded the data folder from IndexedDB before main runs.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/tafl/quick_match.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/web/web_platform.h"
#include "scene/game_scene.h"

namespace {

// Where --preload-file puts the assets, and the folder web_start.js keeps in IndexedDB.
constexpr const char* kAssets = "/assets";
constexpr const char* kData = "/data";

// The page's query (?online=1): the stored switch unless it says.
// clang-format off
EM_JS(int, tafl_online_wanted, (int stored), {
    var online = new URLSearchParams(location.search).get('online');
    if (online === null) return stored;
    return online === '1' || online === 'true' ? 1 : 0;
});
// clang-format on

// ?play=MAP: straight into a two-player match on that built-in map, as --play does. Returns
// the name's length, 0 when the page does not ask.
EM_JS(int, tafl_play_wanted, (char* out, int size), {
    var map = new URLSearchParams(location.search).get('play');
    return map ? stringToUTF8(map, out, size) : 0;
});

EM_JS(void, tafl_started, (), {
    if (Module.taflStarted)
        Module.taflStarted();
});

void Frame(void* engine) {
    static_cast<engine::Engine*>(engine)->Frame();
}

}  // namespace

int main() {
    std::string error;
    std::unique_ptr<engine::Platform> platform =
        engine::CreateWebPlatform(engine::WebPlatformOptions{}, &error);
    if (platform == nullptr) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 1;
    }
    engine::Engine engine(*platform, kAssets);
    engine.OpenSettings(kData);
    const bool stored = engine.GetSettings()->GetString("online_enabled") == "true";
    const bool online = tafl_online_wanted(stored ? 1 : 0) != 0;
    BuildGameScene(engine, GameSceneOptions{online, kData, false});
    char map[128];
    if (tafl_play_wanted(map, sizeof map) > 0 && !StartLocalMatch(engine, map)) {
        return 1;
    }
    tafl_started();
    // The browser calls Frame once per display refresh. This never returns, and what lives
    // on this stack stays for the life of the page.
    emscripten_set_main_loop_arg(&Frame, &engine, 0, true);
    return 0;
}

/*
 * Chooses the fallback folders for assets and user data, the latter from the environment on each
 * call.
 */
#include "app/tafl/app_paths.h"

#include <cstdlib>
#include <filesystem>

#include "boards/map_lookup.h"

namespace fs = std::filesystem;

std::string DefaultAssetsDir() {
    return AssetsBesideProgram(TAFL_SOURCE_ASSETS);
}

std::string DefaultDataDir() {
    // A variable set to nothing counts as unset and falls through to the next choice.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return (fs::path(xdg) / "tafl").string();
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return (fs::path(home) / ".local" / "share" / "tafl").string();
    }
    return ".";
}

#include "app/tafl/app_paths.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

std::string DefaultAssetsDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = exe.parent_path().parent_path() / "share" / "tafl" / "assets";
        if (fs::exists(installed / "maps" / "list.txt", ec))
            return installed.string();
    }
    return TAFL_SOURCE_ASSETS;
}

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return (fs::path(xdg) / "tafl").string();
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return (fs::path(home) / ".local" / "share" / "tafl").string();
    }
    return ".";
}

#pragma once

#include <string>

namespace engine {

// Folder resolution: an explicit choice (command-line option) wins over the environment
// variable, which wins over the platform's default. Empty strings count as "not given".
std::string ResolveDir(const std::string& explicit_dir, const char* env_var,
                       const std::string& fallback);
// The persistent data folder: option > TAFL_DATA_DIR > `fallback` (SDL's preference path).
std::string ResolveDataDir(const std::string& explicit_dir, const std::string& fallback);
// The assets root: option > TAFL_ASSETS > `fallback`.
std::string ResolveAssetsDir(const std::string& explicit_dir, const std::string& fallback);

}  // namespace engine

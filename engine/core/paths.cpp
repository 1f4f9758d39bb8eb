/*
 * Picks a folder by falling priority through one shared lookup, to which the two named resolvers
 * only bind their own environment variable; the result is not checked against the disk.
 */
#include "engine/core/paths.h"

#include <cstdlib>

namespace engine {

std::string ResolveDir(const std::string& explicit_dir, const char* env_var,
                       const std::string& fallback) {
    if (!explicit_dir.empty()) {
        return explicit_dir;
    }
    if (const char* value = std::getenv(env_var); value != nullptr && *value != '\0') {
        // Copied into the returned string, so later environment changes do not reach the caller.
        return value;
    }
    return fallback;
}

std::string ResolveDataDir(const std::string& explicit_dir, const std::string& fallback) {
    return ResolveDir(explicit_dir, "TAFL_DATA_DIR", fallback);
}

std::string ResolveAssetsDir(const std::string& explicit_dir, const std::string& fallback) {
    return ResolveDir(explicit_dir, "TAFL_ASSETS", fallback);
}

}  // namespace engine

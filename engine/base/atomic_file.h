#pragma once

#include <string>
#include <string_view>

namespace engine {

// Writes `bytes` to a temporary file beside `path` (creating missing folders when asked),
// flushes it to disk and renames it over `path`: a reader sees the old file or the new one,
// never half of one, even after a crash. False, with the reason in `error`, when anything
// fails; the old file is then untouched and no temporary file is left.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error,
                         bool create_folders = false);

// The temporary file WriteFileAtomically uses for `path` (a crash may leave it behind).
std::string AtomicTempPath(const std::string& path);

}  // namespace engine

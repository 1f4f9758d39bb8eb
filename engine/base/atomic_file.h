#pragma once

#include <string>
#include <string_view>

namespace engine {

// Writes `bytes` to a temporary file beside `path` (creating missing folders when asked),
// flushes it to disk and renames it over `path`: a reader sees the old file or the new one,
// never half of one, even after a crash. Every write has a temporary file of its own, so
// several writers at once (threads or processes) each leave a whole file. False, with the
// reason in `error`, when anything fails; the old file is then untouched and no temporary
// file is left.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error,
                         bool create_folders = false);

// The temporary file the process `pid` uses for its `serial`-th write of `path`: the pid in its
// name tells whether its writer still lives (a crash may leave it behind).
std::string AtomicTempPath(const std::string& path, long pid, unsigned long serial);

// Removes the temporary files of `path` whose writers are gone; those of live processes (and
// of this one) are theirs and stay.
void RemoveDeadWritersTemps(const std::string& path);

}  // namespace engine

#pragma once

#include <string>

// The player's identity file: one GUID in its standard lower-case text form, no line end.
namespace Identity {

// A new random GUID, 36 characters: 8-4-4-4-12 lower-case hexadecimal digits.
std::string NewGuid();

enum class ReadResult { Missing, Read, Unreadable };
// Reads the whole file unchanged into `text`; on failure `error` says why. Temporary files
// that writers killed mid-write left beside it are removed.
ReadResult ReadFile(const std::string& path, std::string& text, std::string& error);
// Writes `text` through a temporary file renamed over `path`; false and `error` on failure.
bool WriteFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace Identity

#pragma once

#include <string>

#include "rules/board.h"

enum class BoardForm { Auto, Json, Binary };

// "json", "binary" or "auto"; throws CLI-style std::invalid_argument otherwise.
BoardForm ParseForm(const std::string& name);
// An explicit form wins, then the extension (.json, .bin), then the content: text that starts
// with '{' (after an optional byte-order mark) is JSON, anything else binary.
BoardForm ResolveForm(const std::string& path, BoardForm requested, bool for_reading);
// The assets folder: the option, else TAFL_ASSETS, else beside an installed binary, else the
// source tree's.
std::string AssetsDir(const std::string& option);
// Loads and checks a board file, or a built-in map named in any case (a file that exists
// wins); throws with a one-line message on any failure.
Tafl::BoardPtr ReadBoard(const std::string& file_or_name, BoardForm form,
                         const std::string& assets_option);

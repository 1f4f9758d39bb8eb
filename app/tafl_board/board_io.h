#pragma once

#include <string>

#include "rules/board.h"

enum class BoardForm { Auto, Json, Binary };

// "json", "binary" or "auto"; throws CLI-style std::invalid_argument otherwise.
BoardForm ParseForm(const std::string& name);
// An explicit form wins, then the extension (.json, .bin), then the content: text that starts
// with '{' (after an optional byte-order mark) is JSON, anything else binary.
BoardForm ResolveForm(const std::string& path, BoardForm requested, bool for_reading);
// Loads and checks a board; throws with a one-line message on any failure.
Tafl::BoardPtr ReadBoardFile(const std::string& path, BoardForm form);

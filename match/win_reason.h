#pragma once

#include <string>

// The reasons live with the rules, whose referee decides them.
#include "rules/win_reason.h"

// The line under the result: "The King was captured", "Defender could not move"... `loser`
// is the losing side's name. Empty for Unspecified.
std::string ResultReason(WinReason reason, const std::string& loser);

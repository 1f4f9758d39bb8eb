#pragma once

// The reasons live with the rules, whose referee decides them.
#include "rules/win_reason.h"

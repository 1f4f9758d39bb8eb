#pragma once

#include <string>

#include "ai/strong/search.h"

namespace Strong {

// A computer player as people name it: "standard" or "standard:D" (the standard opponent at
// difficulty D, 0 to 1, 1 by default), "strong" (about 0.3 s a move), "master" (about 2 s), or
// the strong engine held to "depth:N", "nodes:N" or "movetime:MS".
struct Level {
    std::string name;
    bool standard = false;
    float difficulty = 1.0f;
    Limits limits;
    std::string program;  // a program that plays through its engine command, when set
};

// Throws std::invalid_argument naming the text and the forms it takes.
Level ParseLevel(const std::string& text);

inline constexpr int kStrongMoveMs = 300;
inline constexpr int kMasterMoveMs = 2000;

}  // namespace Strong

#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "boards/serialize.h"

// The maps under the source tree's assets/maps, for tests that define TAFL_SOURCE_DIR. Unlike
// the game's own lookup these skip nothing: a map that cannot be read fails the test using it.

// The file names of assets/maps/list.txt, in list order.
inline std::vector<std::string> BuiltInMapFiles() {
    std::ifstream list(std::string(TAFL_SOURCE_DIR) + "/assets/maps/list.txt");
    std::vector<std::string> files;
    for (std::string line; std::getline(list, line);) {
        if (!line.empty())
            files.push_back(line);
    }
    return files;
}

inline Tafl::BoardPtr LoadMap(const std::string& file) {
    return Serialize::LoadBoard(std::string(TAFL_SOURCE_DIR) + "/assets/maps/" + file, false);
}

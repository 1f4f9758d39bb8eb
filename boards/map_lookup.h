#pragma once

#include <string>
#include <vector>

// Board arguments of the command lines: a file that exists, else a built-in map by its name in
// any case ("brandubh", "alea evangelii"), found through the maps folder's list.txt.

struct BuiltInMap {
    std::string name;
    std::string path;
};

// In list order; maps that cannot be read are left out, and a missing list gives none.
std::vector<BuiltInMap> BuiltInMaps(const std::string& maps_dir);
// The map named `name` in any case, or null.
const BuiltInMap* FindBuiltInMap(const std::vector<BuiltInMap>& maps, const std::string& name);
// "Brandubh, Tablut", or "none found".
std::string BuiltInNames(const std::vector<BuiltInMap>& maps);

struct BoardSource {
    std::string path;
    bool built_in = false;
};

// The assets installed with the running program (share/tafl/assets beside its bin/) when they
// hold a map list, else `fallback` (the source tree's, for a build that is not installed).
std::string AssetsBesideProgram(const std::string& fallback);

// A regular file at `arg` wins over a map of that name. Throws std::runtime_error saying what
// `arg` is not, with the built-in names, when neither fits.
BoardSource FindBoardSource(const std::string& arg, const std::string& maps_dir);

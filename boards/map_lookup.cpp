/*
 * Resolves a board argument to a file path, trying the file system first and the built-in maps
 * second. The maps are found by loading the boards named in list.txt, so a map's name is the one
 * stored in its board and not its file name. Nothing is cached: each call of BuiltInMaps reads the
 * list and its boards again.
 */
#include "boards/map_lookup.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "boards/serialize.h"

namespace fs = std::filesystem;

namespace {

// Lowers byte by byte; the unsigned char parameter keeps std::tolower defined for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// The result points into `maps`, so it is valid while that vector lives unchanged. With two maps
// of the same name the first in the list wins.
const BuiltInMap* FindBuiltInMap(const std::vector<BuiltInMap>& maps, const std::string& name) {
    const std::string wanted = Lower(name);
    for (const BuiltInMap& m : maps) {
        if (Lower(m.name) == wanted)
            return &m;
    }
    return nullptr;
}

std::string BuiltInNames(const std::vector<BuiltInMap>& maps) {
    std::string out;
    for (const BuiltInMap& m : maps)
        out += (out.empty() ? "" : ", ") + m.name;
    return out.empty() ? "none found" : out;
}

std::vector<BuiltInMap> BuiltInMaps(const std::string& maps_dir) {
    std::vector<BuiltInMap> maps;
    std::ifstream list(fs::path(maps_dir) / "list.txt");
    for (std::string line; std::getline(list, line);) {
        // getline leaves the carriage return of a Windows line ending, which would become part of
        // the path.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::string path = (fs::path(maps_dir) / line).string();
        try {
            if (const Tafl::BoardPtr board = Serialize::LoadBoard(path, false, [](auto&) {}))
                maps.push_back({board->name, path});
        } catch (const std::exception&) {
            // A damaged map is no built-in map; `tafl-board check` says what is wrong with it.
        }
    }
    return maps;
}

BoardSource FindBoardSource(const std::string& arg, const std::string& maps_dir) {
    std::error_code ec;
    if (fs::is_regular_file(arg, ec))
        return {arg, false};
    const std::vector<BuiltInMap> maps = BuiltInMaps(maps_dir);
    if (const BuiltInMap* m = FindBuiltInMap(maps, arg))
        return {m->path, true};
    // Reached when `arg` is neither a regular file nor a map name; something that does exist
    // there, such as a folder, gets a message of its own.
    if (fs::exists(arg, ec)) {
        throw std::runtime_error(arg + " is not a board file" +
                                 (fs::is_directory(arg, ec) ? " but a folder" : ""));
    }
    throw std::runtime_error("no board file or built-in map named \"" + arg +
                             "\" (built-in maps: " + BuiltInNames(maps) + ")");
}

std::string AssetsBesideProgram(const std::string& fallback) {
    std::error_code ec;
    // The link exists on Linux; elsewhere the read sets ec and the fallback is used. A program at
    // /usr/bin/tafl looks in /usr/share/tafl/assets.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed =
            exe.parent_path().parent_path() / "share" / "tafl" / "assets";
        if (std::filesystem::exists(installed / "maps" / "list.txt", ec))
            return installed.string();
    }
    return fallback;
}

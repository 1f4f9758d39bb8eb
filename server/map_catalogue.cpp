/*
 * Reads the map list and prepares every map in the constructor, so that Find only has to search.
 * One unreadable or broken map fails the whole load, and so does an empty list.
 */
#include "server/map_catalogue.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "boards/serialize.h"
#include "net/compression.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

MapCatalogue::MapCatalogue(const std::string& assets_dir) {
    const std::string dir = assets_dir + "/maps/";
    std::istringstream list(ReadFile(dir + "list.txt"));
    for (std::string line; std::getline(list, line);) {
        // A list saved with CRLF line ends would otherwise yield names ending in '\r', which match
        // no file.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        Entry entry;
        entry.file = line;
        try {
            entry.board = Serialize::JsonToBoard(ReadFile(dir + line));
        } catch (const std::exception& e) {
            throw std::runtime_error("map " + line + ": " + e.what());
        }
        // Written from the parsed board, not copied from the file, so clients get the board as the
        // server understood it.
        entry.text = Serialize::BoardToJson(*entry.board);
        entry.compressed = Compression::Compress(entry.text);
        entries_.push_back(std::move(entry));
    }
    if (entries_.empty()) {
        throw std::runtime_error(dir + "list.txt names no map");
    }
}

const MapCatalogue::Entry& MapCatalogue::Find(const std::string& name) const {
    if (name.empty()) {
        // The constructor refuses an empty list, so there is a first entry.
        return entries_.front();
    }
    std::string names;
    for (const Entry& entry : entries_) {
        // "brandubh.json" gives "brandubh"; a name without a dot stays whole. The first match in
        // list order wins.
        const std::string stem = entry.file.substr(0, entry.file.rfind('.'));
        if (entry.board->name == name || stem == name || entry.file == name) {
            return entry;
        }
        names += (names.empty() ? "" : ", ") + stem;
    }
    throw std::runtime_error("no map \"" + name + "\"; the maps are: " + names);
}

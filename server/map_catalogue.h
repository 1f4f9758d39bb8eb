#pragma once

#include <string>
#include <vector>

#include "rules/board.h"

// The built-in maps (maps/list.txt and one board text per line), loaded once at start-up. The
// server plays one of them; each match gets its own deep copy.
class MapCatalogue {
  public:
    struct Entry {
        std::string file;  // "brandubh.json"
        Tafl::BoardPtr board;
        std::string text;        // the board's JSON text
        std::string compressed;  // base64 of its gzip stream: the "map" value
    };

    // Throws std::runtime_error naming what is missing or broken.
    explicit MapCatalogue(const std::string& assets_dir);

    // By board name ("Brandubh") or file stem ("brandubh"); empty: the first map of the list.
    // Throws std::runtime_error listing the names when there is no such map.
    const Entry& Find(const std::string& name) const;
    const std::vector<Entry>& Entries() const { return entries_; }

  private:
    std::vector<Entry> entries_;
};

/*
 * Runs the computer player over the built-in openings and prints node counts, chosen moves and
 * speed. The map list names the board files; each is loaded into fresh rules with a freshly seeded
 * AI, which then searches for the attackers and after them for the defenders. Errors leave as
 * exceptions, so a run that returns gives 0.
 */
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "ai/ai.h"
#include "app/tafl_board/board_io.h"
#include "app/tafl_board/commands.h"
#include "boards/serialize.h"

using namespace Tafl;

namespace {

// Another seed may give other node counts, so totals compare only between runs that share it.
constexpr uint64_t kSeed = 20261222;

std::vector<std::string> MapFiles(const std::string& maps_dir) {
    std::ifstream list(maps_dir + "/list.txt");
    if (!list)
        throw std::runtime_error("cannot read " + maps_dir + "/list.txt");
    std::vector<std::string> files;
    for (std::string line; std::getline(list, line);) {
        // Blank lines are skipped, as they would otherwise name the maps folder itself as a board.
        if (!line.empty())
            files.push_back(maps_dir + "/" + line);
    }
    return files;
}

// Every built-in map's opening, searched for each side with a fixed seed at the computer's
// depths: the node count is a signature of the search that must not change by accident.
int SearchMaps(const std::string& assets) {
    uint64_t nodes = 0;
    double seconds = 0;
    for (const std::string& file : MapFiles(assets + "/maps")) {
        BoardRules rules;
        rules.board = Serialize::LoadBoard(file, false);
        AI ai(1.0f, rules.Width(), rules.Height(), rules);
        ai.Seed(kSeed);
        // Copied before the clock starts, and used for both sides' searches.
        Tiles tiles = AI::CopyTiles(rules.GetTiles());
        for (int team : {0, 1}) {
            const auto start = std::chrono::steady_clock::now();
            const Move best = ai.GetMove(tiles, team);
            // Just the search is timed; loading and printing stay out of the speed.
            seconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            nodes += static_cast<uint64_t>(ai.moves_evaled);
            std::cout << rules.board->name << (team == 0 ? " attackers: " : " defenders: ")
                      << ai.moves_evaled << " nodes, " << best.ToString() << '\n';
        }
    }
    std::cout << "Nodes searched: " << nodes << '\n';
    // The test avoids dividing by zero when the list held no maps.
    std::cout << "Nodes/second: " << static_cast<uint64_t>(seconds > 0 ? nodes / seconds : 0)
              << '\n';
    return 0;
}

}  // namespace

int RunBench(const BenchOptions& o) {
    return SearchMaps(AssetsDir(o.assets));
}

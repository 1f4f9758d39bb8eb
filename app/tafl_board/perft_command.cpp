/*
 * Counts the leaves of the move tree to a given depth, either in one go or summed over the first
 * moves with a line for each. Counts go to standard output and the time to standard error, so
 * saved counts stay comparable between runs.
 */
#include <chrono>
#include <cstdint>
#include <iostream>
#include <vector>

#include "app/tafl_board/board_io.h"
#include "app/tafl_board/commands.h"
#include "rules/move_text.h"
#include "rules/perft.h"

using namespace Tafl;

int RunPerft(const PerftOptions& o) {
    const BoardPtr board = ReadBoard(o.file, ParseForm(o.form), o.assets);
    Position position(*board, ShieldWallOrder::AfterCustodial);
    Perft perft(position, o.depth);
    // Loading the board and building the position are not timed.
    const auto start = std::chrono::steady_clock::now();
    uint64_t total = 0;
    if (o.divide) {
        for (const Perft::Branch& b : perft.Divide()) {
            std::cout << MoveText(position.ToMove(b.move)) << ": " << b.leaves << '\n';
            total += b.leaves;
        }
    } else {
        total = perft.Count();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "perft " << o.depth << ": " << total << '\n';
    std::cerr << "time: " << seconds << " s\n";
    return 0;
}

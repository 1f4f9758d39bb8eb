/*
 * Searches one position and prints the progress and the best move. RunThink reaches the position
 * by playing the given moves, refuses a finished match, gets the limits from ThinkLimits and sets
 * up the engine before it starts the search.
 */
#include <iostream>
#include <stdexcept>

#include "ai/strong/level.h"
#include "app/tafl_board/board_io.h"
#include "app/tafl_board/commands.h"
#include "app/tafl_board/strong_play.h"

Strong::Limits ThinkLimits(const std::string& level_name, int movetime, int depth, uint64_t nodes) {
    const Strong::Level level = Strong::ParseLevel(level_name);
    if (level.standard)
        throw std::invalid_argument(
            "think uses the strong engine: the level is strong, master, "
            "depth:N, nodes:N or movetime:MS");
    // One explicit limit replaces all of the level's: depth 6 alone searches with no time limit,
    // even at a timed level.
    if (movetime == 0 && depth == 0 && nodes == 0)
        return level.limits;
    Strong::Limits limits;
    limits.movetime_ms = movetime;
    limits.depth = depth;
    limits.nodes = nodes;
    return limits;
}

int RunThink(const ThinkOptions& o) {
    RulesMatch match(ReadBoard(o.file, ParseForm(o.form), o.assets));
    PlayMoveTexts(match, o.moves);
    if (!match.Active())
        throw std::invalid_argument("the match is over: " + TeamName(match.Winner()) + " won, " +
                                    match.EndReason());
    const Strong::Limits limits = ThinkLimits(o.level, o.movetime, o.depth, o.nodes);
    Strong::Engine engine(kThinkTableMegabytes);
    engine.Seed(o.seed);
    engine.Threads(o.threads);
    // std::endl flushes, so a program reading through a pipe gets each line at once.
    engine.OnInfo([](const Strong::Info& info) { std::cout << InfoLine(info) << std::endl; });
    const Strong::Result r = engine.Think(*match.Board().board, match.CurrentTeam(),
                                          Strong::PlayedMoves(match.Board()), limits);
    // Checked before `best` is printed.
    if (!r.found)
        throw std::invalid_argument("the side to move has no move");
    std::cout << BestMoveLine(r.best) << std::endl;
    return 0;
}

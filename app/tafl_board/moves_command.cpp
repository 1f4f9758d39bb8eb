/*
 * Lists one side's legal moves on a loaded board, optionally only those from one square. RunMoves
 * reads the square through ParseFrom, generates the full list and filters it while printing, which
 * keeps the generator's order.
 */
#include <iostream>
#include <stdexcept>

#include "app/tafl_board/board_io.h"
#include "app/tafl_board/commands.h"
#include "rules/move_generation.h"
#include "rules/move_text.h"
#include "rules/notation.h"

namespace {

// "d4" or the numeric "3,3".
Tafl::Point ParseFrom(const std::string& text, const BoardRules& rules) {
    // A comma marks the numeric form; anything else is read as a letter and number square.
    if (text.find(',') != std::string::npos)
        return ParsePoint(text);
    try {
        return Notation::ParseSquare(text, rules.Width(), rules.Height());
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string("--from: ") + e.what());
    }
}

}  // namespace

int RunMoves(const MovesOptions& o) {
    BoardRules rules;
    rules.board = ReadBoard(o.file, ParseForm(o.form), o.assets);
    // A plain flag beside the point: GCC's -O3 flow analysis mistakes an optional's point for
    // uninitialised here.
    const bool only_from = !o.from.empty();
    const Tafl::Point from = only_from ? ParseFrom(o.from, rules) : Tafl::Point();
    // ParsePoint is not given the board's size, so numeric squares are checked here: on a board 11
    // wide, 11,0 is refused.
    if (only_from && !rules.Inside(from.x, from.y)) {
        throw std::invalid_argument("--from " + o.from + " is outside the board: squares run " +
                                    "from 0,0 to " + std::to_string(rules.Width() - 1) + "," +
                                    std::to_string(rules.Height() - 1));
    }
    std::vector<Tafl::Move> moves;
    GenerateMoves(rules, rules.GetTiles(), o.team, moves);
    for (const Tafl::Move& m : moves) {
        if (!only_from || m.from == from)
            std::cout << MoveText(m) << '\n';
    }
    return 0;
}

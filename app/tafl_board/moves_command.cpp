#include <iostream>
#include <optional>
#include <stdexcept>

#include "app/tafl_board/board_io.h"
#include "app/tafl_board/commands.h"
#include "rules/move_generation.h"
#include "rules/move_text.h"

int RunMoves(const MovesOptions& o) {
    const std::optional<Tafl::Point> from =
        o.from.empty() ? std::nullopt : std::optional(ParsePoint(o.from));
    BoardRules rules;
    rules.board = ReadBoard(o.file, ParseForm(o.form), o.assets);
    if (from && !rules.Inside(from->x, from->y)) {
        throw std::invalid_argument("--from " + o.from + " is outside the board: squares run " +
                                    "from 0,0 to " + std::to_string(rules.Width() - 1) + "," +
                                    std::to_string(rules.Height() - 1));
    }
    std::vector<Tafl::Move> moves;
    GenerateMoves(rules, rules.GetTiles(), o.team, moves);
    for (const Tafl::Move& m : moves) {
        if (!from || m.from == *from)
            std::cout << MoveText(m) << '\n';
    }
    return 0;
}

#include <iostream>
#include <memory>
#include <optional>

#include "app/tafl_board/board_io.h"
#include "app/tafl_board/commands.h"
#include "rules/move_generation.h"
#include "rules/move_text.h"

namespace {

struct MovesOptions {
    std::string file;
    std::string form = "auto";
    int team = 0;
    std::string from;
};

int ListMoves(const MovesOptions& o) {
    const std::optional<Tafl::Point> from =
        o.from.empty() ? std::nullopt : std::optional(ParsePoint(o.from));
    BoardRules rules;
    rules.board = ReadBoardFile(o.file, ParseForm(o.form));
    std::vector<Tafl::Move> moves;
    GenerateMoves(rules, rules.GetTiles(), o.team, moves);
    for (const Tafl::Move& m : moves) {
        if (!from || m.from == *from)
            std::cout << MoveText(m) << '\n';
    }
    return 0;
}

}  // namespace

void AddMovesCommand(CLI::App& app, int& status) {
    auto opts = std::make_shared<MovesOptions>();
    CLI::App* cmd =
        app.add_subcommand("moves", "List the legal moves, in the order the rules generate them");
    cmd->add_option("FILE", opts->file, "board file")->required();
    cmd->add_option("--team", opts->team, "0 attackers (default), 1 defenders")
        ->check(CLI::Range(0, 1));
    cmd->add_option("--from", opts->from, "only the moves of the piece on X,Y");
    cmd->add_option("--form", opts->form, "json, binary or auto");
    cmd->callback([opts, &status] { status = ListMoves(*opts); });
}

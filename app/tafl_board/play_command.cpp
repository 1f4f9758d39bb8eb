#include <iostream>
#include <memory>

#include "app/tafl_board/board_io.h"
#include "app/tafl_board/board_text.h"
#include "app/tafl_board/commands.h"
#include "boards/serialize.h"
#include "rules/move_text.h"
#include "rules/rules_match.h"

namespace {

struct PlayOptions {
    std::string file;
    std::string form = "auto";
    std::vector<std::string> moves;
    bool json = false;
};

void PrintEvents(const std::vector<std::string>& events) {
    for (const std::string& e : events)
        std::cout << "   " << e << '\n';
}

int Play(const PlayOptions& o) {
    std::vector<Tafl::Move> moves;
    for (const std::string& text : o.moves)
        moves.push_back(ParseMove(text));
    RulesMatch match(ReadBoardFile(o.file, ParseForm(o.form)));
    if (!o.json)
        PrintEvents(match.OpeningEvents());
    for (size_t i = 0; i < moves.size(); ++i) {
        const int team = match.CurrentTeam();
        std::vector<std::string> events;
        const std::string refusal = match.Play(moves[i], events);
        if (!refusal.empty()) {
            std::cerr << "error: move " << i + 1 << " (" << o.moves[i] << ", " << TeamName(team)
                      << "): " << refusal << '\n';
            return 1;
        }
        if (!o.json) {
            std::cout << i + 1 << ". " << TeamName(team) << ' ' << MoveText(moves[i]) << '\n';
            PrintEvents(events);
        }
    }
    if (o.json) {
        std::cout << Serialize::BoardToJson(*match.Board().board) << '\n';
        return 0;
    }
    if (match.Active()) {
        std::cout << "result: the match goes on, " << TeamName(match.CurrentTeam()) << " to move\n";
    } else {
        std::cout << "result: " << TeamName(match.Winner()) << " wins, " << match.EndReason()
                  << '\n';
    }
    std::cout << BoardPicture(*match.Board().board);
    return 0;
}

}  // namespace

void AddPlayCommand(CLI::App& app, int& status) {
    auto opts = std::make_shared<PlayOptions>();
    CLI::App* cmd = app.add_subcommand(
        "play",
        "Play moves with the full rules of a match, attackers first, and print what happens");
    cmd->add_option("FILE", opts->file, "board file")->required();
    cmd->add_option("MOVE", opts->moves, "moves such as 4,1-4,3");
    cmd->add_flag("--json", opts->json, "print only the resulting board text");
    cmd->add_option("--form", opts->form, "json, binary or auto");
    cmd->callback([opts, &status] { status = Play(*opts); });
}

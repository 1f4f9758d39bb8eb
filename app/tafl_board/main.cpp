// tafl-board: the board tool for map makers and scripts. The only file of the tool that sees the
// command-line library: its option code is heavy to compile, so it is compiled here once.
#include <CLI/CLI.hpp>
#include <iostream>
#include <map>
#include <string>

#include "app/tafl_board/commands.h"

namespace {

constexpr const char* kBoardHelp = "board file, or a built-in map's name in any case";

// The library keeps a reference to `assets` and fills it during parsing, so the string must
// outlive app.parse.
void AddAssetsOption(CLI::App* cmd, std::string& assets) {
    cmd->add_option("--assets", assets,
                    "the assets folder whose maps the names refer to (also TAFL_ASSETS)");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"tafl-board: convert, check, show and play Tafl boards"};
    // Exactly one subcommand must be given; a run without one ends as a parse error.
    app.require_subcommand(1);
    // The callbacks capture this by reference, and the one that runs stores its command's exit
    // code here.
    int status = 0;

    // The option structs stand in main itself, not in inner blocks, because both the options and
    // the callbacks refer to them until parse returns. `cmd` may be reused, since no callback
    // reads it.
    ConvertOptions convert;
    CLI::App* cmd =
        app.add_subcommand("convert", "Convert a board between its JSON and binary forms");
    cmd->add_option("IN", convert.in, kBoardHelp)->required();
    cmd->add_option("OUT", convert.out, "board file to write (replaced atomically)")->required();
    cmd->add_option("--from", convert.from,
                    "form of IN: json, binary or auto (by extension/content)");
    cmd->add_option("--to", convert.to,
                    "form of OUT: json, binary or auto (by extension); binary keeps no name "
                    "and no rule flags");
    AddAssetsOption(cmd, convert.assets);
    // Runs inside app.parse, once the options are filled, so an exception from the command lands
    // in the handlers at the end of main.
    cmd->callback([&] { status = RunConvert(convert); });

    CheckOptions check;
    cmd = app.add_subcommand("check", "Check board files; one line per problem");
    cmd->add_option("FILE", check.files, "board files or built-in maps' names")->required();
    cmd->add_option("--form", check.form, "json, binary or auto");
    AddAssetsOption(cmd, check.assets);
    cmd->callback([&] { status = RunCheck(check); });

    ShowOptions show;
    cmd = app.add_subcommand("show", "Print a board: pieces, fixtures and rule flags");
    cmd->add_option("FILE", show.file, kBoardHelp)->required();
    cmd->add_option("--form", show.form, "json, binary or auto");
    AddAssetsOption(cmd, show.assets);
    cmd->callback([&] { status = RunShow(show); });

    MovesOptions moves;
    cmd = app.add_subcommand("moves", "List the legal moves, in the order the rules generate them");
    cmd->add_option("FILE", moves.file, kBoardHelp)->required();
    // The text is replaced by its number before it is stored: "Defender" becomes 1, as case is
    // ignored, and "2" is a parse error.
    cmd->add_option("--team", moves.team, "attacker or 0 (default), defender or 1")
        ->transform(CLI::CheckedTransformer(
            std::map<std::string, int>{{"attacker", 0}, {"defender", 1}, {"0", 0}, {"1", 1}},
            CLI::ignore_case));
    cmd->add_option("--from", moves.from, "only the moves of the piece on a square (d4 or X,Y)");
    cmd->add_option("--form", moves.form, "json, binary or auto");
    AddAssetsOption(cmd, moves.assets);
    cmd->callback([&] { status = RunMoves(moves); });

    PlayOptions play;
    cmd = app.add_subcommand(
        "play",
        "Play moves with the full rules of a match, attackers first, and print what happens");
    cmd->add_option("FILE", play.file, kBoardHelp)->required();
    // Not required: without moves the command shows the board as the match begins.
    cmd->add_option("MOVE", play.moves, "moves such as d1-d4 or 3,0-3,3");
    cmd->add_flag("--json", play.json, "print only the resulting board text");
    cmd->add_option("--form", play.form, "json, binary or auto");
    AddAssetsOption(cmd, play.assets);
    cmd->callback([&] { status = RunPlay(play); });

    PerftOptions perft;
    cmd =
        app.add_subcommand("perft", "Count the leaves of the move tree at DEPTH, attackers first");
    cmd->add_option("FILE", perft.file, kBoardHelp)->required();
    // Depths outside 1 to 8 are refused here, before RunPerft loads the board.
    cmd->add_option("DEPTH", perft.depth, "plies")->required()->check(CLI::Range(1, 8));
    cmd->add_flag("--divide", perft.divide, "list the count under each first move");
    cmd->add_option("--form", perft.form, "json, binary or auto");
    AddAssetsOption(cmd, perft.assets);
    cmd->callback([&] { status = RunPerft(perft); });

    BenchOptions bench;
    cmd = app.add_subcommand(
        "bench", "Search a fixed list of positions with a fixed seed; print the node count");
    cmd->add_option("--assets", bench.assets, "the assets folder (also TAFL_ASSETS)");
    cmd->callback([&] { status = RunBench(bench); });

    RecordOptions record;
    cmd = app.add_subcommand("record", "Check, show or replay game records");
    // RunRecord compares the action with check and show and takes anything else as replay, so this
    // check is what keeps a mistyped action from replaying.
    cmd->add_option("ACTION", record.action, "check, show or replay")
        ->required()
        ->check(CLI::IsMember({"check", "show", "replay"}));
    cmd->add_option("FILE", record.files, "record files (check takes several)")->required();
    // RunRecord reads a negative count as the whole game; this check means such a value cannot be
    // typed, while 0 is allowed and shows the start board.
    cmd->add_option("--moves", record.moves, "replay: only the first N moves")
        ->check(CLI::NonNegativeNumber);
    AddAssetsOption(cmd, record.assets);
    cmd->callback([&] { status = RunRecord(record); });

    try {
        // Both parses the arguments and runs the chosen command.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Must come before the std::exception handler, which would also match a ParseError. A
        // request for help arrives this way too; exit prints the text and returns the matching
        // code.
        return app.exit(e);
    } catch (const std::exception& e) {
        // Commands report bad input and failed files by throwing; the message goes to standard
        // error, apart from the normal output.
        std::cerr << "error: " << e.what() << '\n';
        return 1;
    }
    return status;
}

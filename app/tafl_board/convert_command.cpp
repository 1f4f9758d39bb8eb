#include <iostream>
#include <memory>

#include "app/tafl_board/board_io.h"
#include "app/tafl_board/commands.h"
#include "boards/serialize.h"

namespace {

struct ConvertOptions {
    std::string in;
    std::string out;
    std::string from = "auto";
    std::string to = "auto";
};

int Convert(const ConvertOptions& o) {
    const Tafl::BoardPtr board = ReadBoardFile(o.in, ParseForm(o.from));
    const bool binary = ResolveForm(o.out, ParseForm(o.to), false) == BoardForm::Binary;
    Serialize::SaveBoard(o.out, *board, binary);
    return 0;
}

}  // namespace

void AddConvertCommand(CLI::App& app, int& status) {
    auto opts = std::make_shared<ConvertOptions>();
    CLI::App* cmd =
        app.add_subcommand("convert", "Convert a board between its JSON and binary forms");
    cmd->add_option("IN", opts->in, "board file to read")->required();
    cmd->add_option("OUT", opts->out, "board file to write (replaced atomically)")->required();
    cmd->add_option("--from", opts->from,
                    "form of IN: json, binary or auto (by extension/content)");
    cmd->add_option("--to", opts->to, "form of OUT: json, binary or auto (by extension)");
    cmd->callback([opts, &status] { status = Convert(*opts); });
}

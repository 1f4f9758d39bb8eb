#include <iostream>
#include <memory>

#include "app/tafl_board/board_io.h"
#include "app/tafl_board/board_text.h"
#include "app/tafl_board/commands.h"

void AddShowCommand(CLI::App& app, int& status) {
    auto file = std::make_shared<std::string>();
    auto form = std::make_shared<std::string>("auto");
    CLI::App* cmd = app.add_subcommand("show", "Print a board: pieces, fixtures and rule flags");
    cmd->add_option("FILE", *file, "board file")->required();
    cmd->add_option("--form", *form, "json, binary or auto");
    cmd->callback([file, form, &status] {
        const Tafl::BoardPtr b = ReadBoardFile(*file, ParseForm(*form));
        std::cout << "name: " << (b->name.empty() ? "(none)" : b->name) << '\n'
                  << "size: " << b->width << " x " << b->height << '\n'
                  << "theme: " << b->tiles[0]->type << '\n'
                  << "rules: " << RulesLine(b->rules) << '\n'
                  << BoardPicture(*b);
        status = 0;
    });
}

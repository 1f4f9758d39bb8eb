#include <iostream>

#include "app/tafl_board/board_io.h"
#include "app/tafl_board/board_text.h"
#include "app/tafl_board/commands.h"

int RunShow(const ShowOptions& o) {
    const Tafl::BoardPtr b = ReadBoard(o.file, ParseForm(o.form), o.assets);
    std::cout << "name: " << (b->name.empty() ? "(none)" : b->name) << '\n'
              << "size: " << b->width << " x " << b->height << '\n'
              << "theme: " << b->tiles[0]->type << '\n'
              << "rules: " << RulesLine(b->rules) << '\n'
              << BoardPicture(*b) << PictureLegend(*b);
    return 0;
}

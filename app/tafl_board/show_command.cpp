#include <iostream>

#include "app/tafl_board/board_io.h"
#include "app/tafl_board/board_text.h"
#include "app/tafl_board/commands.h"

// Loads one board and prints its description; a failure to load leaves as an exception.
int RunShow(const ShowOptions& o) {
    const Tafl::BoardPtr b = ReadBoard(o.file, ParseForm(o.form), o.assets);
    std::cout << BoardDescription(*b);
    return 0;
}

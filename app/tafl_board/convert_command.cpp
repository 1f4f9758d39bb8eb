/*
 * Loads a board in one form and saves it in another, then warns on stderr about what a binary
 * target dropped. The loss does not change the exit status.
 */
#include <iostream>
#include <stdexcept>
#include <utility>

#include "app/tafl_board/board_io.h"
#include "app/tafl_board/commands.h"
#include "boards/board_format_error.h"
#include "boards/serialize.h"

namespace {

// What a board holds that the binary form has no room for: its name and the rule flags that are
// on (a binary file reads back with every flag off).
std::string Losses(const Tafl::Board& board) {
    const Tafl::Rules& r = board.rules;
    std::string lost = board.name.empty() ? "" : "the name \"" + board.name + "\"";
    // The first entry spells out std::pair so that the list's element type can be deduced; the
    // bare braces after it convert to that type.
    for (const auto& [name, on] : {std::pair{"enclosure", r.enclosure},
                                   {"weaponless_king", r.weaponless_king},
                                   {"shield_wall", r.shield_wall},
                                   {"defenders_fort", r.defenders_fort},
                                   {"kings_throne", r.kings_throne},
                                   {"corner_exit", r.corner_exit}}) {
        // A board named A with enclosure set gives: the name "A", enclosure on.
        if (on)
            lost += (lost.empty() ? "" : ", ") + std::string(name) + " on";
    }
    return lost;
}

}  // namespace

int RunConvert(const ConvertOptions& o) {
    const Tafl::BoardPtr board = ReadBoard(o.in, ParseForm(o.from), o.assets);
    // The target form is settled before saving, so an output name that does not tell it throws
    // with nothing written.
    const bool binary = ResolveForm(o.out, ParseForm(o.to), false) == BoardForm::Binary;
    try {
        Serialize::SaveBoard(o.out, *board, binary);
    } catch (const BoardFormatError& e) {
        // Rethrown to put the output path in front of the message.
        throw std::runtime_error("cannot write " + o.out + ": " + e.what());
    }
    // An empty string means nothing was lost, which also covers JSON output, where Losses is not
    // asked.
    if (const std::string lost = binary ? Losses(*board) : ""; !lost.empty()) {
        std::cerr << "warning: " << o.out << " holds no name and no rule flags (the binary form "
                  << "has no room for them); not kept: " << lost << '\n';
    }
    return 0;
}

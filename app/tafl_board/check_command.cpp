/*
 * Loads the given boards one after another and prints a line for each problem, prefixed with the
 * path. Problems come either from the loader's exceptions or, once a board has loaded, from a scan
 * of its squares.
 */
#include <iostream>

#include "app/tafl_board/board_io.h"
#include "app/tafl_board/commands.h"
#include "boards/board_format_error.h"

using namespace Tafl;

namespace {

// What the readers accept but a map maker almost surely did not mean.
std::vector<std::string> Oddities(const Board& board) {
    std::vector<std::string> out;
    for (const TilePtr& t : board.tiles) {
        const std::string at = "square " + Point(t->x, t->y).ToString();
        // The tests are independent, so one square can give up to three lines.
        if (t->piece && t->piece->type != kSwede && t->piece->type != kKing) {
            out.push_back(at + " holds a piece of unknown type \"" + t->piece->type + "\"");
        }
        if (t->piece && t->piece->team != 0 && t->piece->team != 1) {
            out.push_back(at + " holds a piece of team " + std::to_string(t->piece->team) +
                          " (attackers are 0, defenders 1)");
        }
        if (t->obj && t->obj->type != kExit && t->obj->type != kKingsThrone) {
            out.push_back(at + " holds a fixture of unknown type \"" + t->obj->type + "\"");
        }
    }
    return out;
}

int CheckOne(const std::string& path, const CheckOptions& o) {
    std::vector<std::string> problems;
    try {
        // ParseForm sits inside the try, so an unknown form name is reported against each file
        // instead of ending the run.
        problems = Oddities(*ReadBoard(path, ParseForm(o.form), o.assets));
    } catch (const BoardFormatError& e) {
        // This error carries a list, so one pass can show several faults; other exceptions give a
        // single line.
        problems = e.Problems();
    } catch (const std::exception& e) {
        problems = {e.what()};
    }
    for (const std::string& p : problems)
        std::cout << path << ": " << p << '\n';
    return problems.empty() ? 0 : 1;
}

}  // namespace

int RunCheck(const CheckOptions& o) {
    int status = 0;
    // The call stands on the right of |=, so later files are still checked after a failure, and
    // one failure makes the status 1.
    for (const std::string& f : o.files)
        status |= CheckOne(f, o);
    return status;
}

/*
 * Renders a board as text for a terminal. Cell picks one letter per square, and both the picture
 * and the legend go through it, so the legend cannot list a letter the picture lacks.
 * BoardDescription joins these with the name, size, theme and rules.
 */
#include "app/tafl_board/board_text.h"

#include <iomanip>
#include <sstream>
#include <utility>

using namespace Tafl;

namespace {

char PieceChar(const Piece& p) {
    if (p.IsKing())
        return p.team == 0 ? 'k' : 'K';
    return p.team == 0 ? 't' : 'T';
}

char Cell(const Tile& tile) {
    // A King shows together with a throne or exit beneath him, but any other piece hides the
    // fixture. On a fixture of another type the King falls through to his plain letter.
    const bool king_on = tile.piece != nullptr && tile.piece->IsKing();
    if (tile.obj != nullptr && (tile.piece == nullptr || king_on)) {
        if (tile.obj->type == kKingsThrone)
            return king_on ? 'H' : 'h';
        if (tile.obj->type == kExit)
            return king_on ? 'X' : 'x';
        if (tile.piece == nullptr)
            return '+';
    }
    return tile.piece != nullptr ? PieceChar(*tile.piece) : '.';
}

}  // namespace

std::string BoardPicture(const Board& board) {
    std::ostringstream out;
    // Rows count from 0, so height 10 ends at row 9 and needs one digit, while height 11 ends at
    // row 10 and needs two.
    const int label = board.height > 10 ? 2 : 1;
    for (int y = board.height - 1; y >= 0; --y) {
        out << std::setw(label) << y << ' ';
        for (int x = 0; x < board.width; ++x) {
            // Tiles lie row by row from y = 0: on a board 11 wide, square (4, 7) is index 4 + 7 *
            // 11 = 81.
            out << Cell(*board.tiles[size_t(x + y * board.width)]);
        }
        out << '\n';
    }
    // Indents by the row number's width plus its blank, to line the digits up with the columns.
    out << std::string(size_t(label) + 1, ' ');
    for (int x = 0; x < board.width; ++x)
        out << x % 10;
    out << '\n';
    return out.str();
}

std::string PictureLegend(const Board& board) {
    // The legend follows this order, not the order on the board. A letter added to Cell or
    // PieceChar needs an entry here, or the legend leaves it out.
    static constexpr std::pair<char, const char*> kMeanings[] = {
        {'t', "attacker"},
        {'T', "defender"},
        {'K', "defenders' King"},
        {'k', "attackers' King"},
        {'h', "throne"},
        {'H', "King on the throne"},
        {'x', "exit"},
        {'X', "King on an exit"},
        {'+', "other fixture"},
        {'.', "empty"},
    };
    std::string used;
    for (const TilePtr& tile : board.tiles)
        used += Cell(*tile);
    std::string out;
    for (const auto& [letter, meaning] : kMeanings) {
        if (used.find(letter) != std::string::npos)
            out += (out.empty() ? "legend: " : ", ") + std::string(1, letter) + ' ' + meaning;
    }
    return out + '\n';
}

std::string RulesLine(const Rules& r) {
    auto flag = [](const char* name, bool on) { return std::string(name) + (on ? " on" : " off"); };
    return flag("enclosure", r.enclosure) + ", " + flag("weaponless_king", r.weaponless_king) +
           ", " + flag("shield_wall", r.shield_wall) + ", " +
           flag("defenders_fort", r.defenders_fort) + ", " + flag("kings_throne", r.kings_throne) +
           ", " + flag("corner_exit", r.corner_exit);
}

std::string BoardDescription(const Board& b) {
    // The theme is read from the first tile alone, so the board must have at least one.
    return "name: " + (b.name.empty() ? std::string("(none)") : b.name) + '\n' +
           "size: " + std::to_string(b.width) + " x " + std::to_string(b.height) + '\n' +
           "theme: " + b.tiles[0]->type + '\n' + "rules: " + RulesLine(b.rules) + '\n' +
           BoardPicture(b) + PictureLegend(b);
}

/*
 * Turns the throne and corner rule flags into fixture records on the board's tiles, where a null
 * record clears the square.
 */
#include "rules/board_fixtures.h"

#include <memory>
#include <string>

using namespace Tafl;

void ApplyRuleFixtures(BoardRules& board) {
    const auto [width, height] = board.GetDimensions();
    ObjectPtr throne;
    if (board.board->rules.kings_throne) {
        throne = std::make_shared<Object>(Object{std::string(kKingsThrone), true});
    }
    // Integer division picks the square: 11 by 11 gives (5, 5), while 10 by 10 gives (5, 5) too,
    // right of and above the middle.
    board.SetObjectAt(width / 2, height / 2, std::move(throne));
    ToggleExits(board, board.board->rules.corner_exit);
}

void ToggleExits(BoardRules& board, bool enabled) {
    const auto [width, height] = board.GetDimensions();
    ObjectPtr exit;
    if (enabled) {
        exit = std::make_shared<Object>(Object{std::string(kExit), true});
    }
    board.SetObjectAt(0, 0, exit);
    board.SetObjectAt(width - 1, 0, exit);
    board.SetObjectAt(0, height - 1, exit);
    board.SetObjectAt(width - 1, height - 1, exit);
}

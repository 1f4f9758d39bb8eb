/*
 * Holds the player's texts for the rules panel and the hidden rune. Both functions keep their text
 * in a local static, built on the first call and then handed out by const reference, so repeated
 * calls cost nothing and callers may hold on to the result.
 */
#include "scene/ui_art/rules_text.h"

// RulesPager takes its page count from the size of this list, so a page can be added or removed
// here without touching the pager. At least one page must remain: the pager clamps its index
// between 0 and the count minus 1, which is no valid range for an empty list.
const std::vector<RulesPage>& RulesPages() {
    // Order here is reading order. Neighbouring literals are joined with nothing between them, so
    // a piece that ends in mid-sentence needs its trailing space, and a blank line between
    // paragraphs has to be written as two newlines.
    static const std::vector<RulesPage> pages = {
        {"The battle",
         "Two sides fight over one board. The Attackers (red) surround the board and "
         "outnumber their enemy. The Defenders (white) start in the middle around their King.\n\n"
         "The Defenders win when their King escapes. The Attackers win when they capture "
         "the King.\n\n"
         "The Attackers always make the first move, then the two sides take turns, one move "
         "each."},
        {"Moving",
         "Every piece, the King too, moves like a rook in chess: any number of empty squares "
         "along its row or its column, never diagonally.\n\n"
         "A piece cannot jump over other pieces, and it must stop on an empty square.\n\n"
         "Only the King may stop on the throne or on an exit square. Other pieces may pass "
         "over an empty throne.\n\n"
         "Tap one of your pieces to pick it up: the squares it can reach light up. Tap one of "
         "them to move there."},
        {"Capturing",
         "Trap an enemy piece between two of yours, on the same row or column, and it is "
         "taken off the board.\n\n"
         "The capture only happens when you move: walking into a gap between two enemies is "
         "safe.\n\n"
         "An empty throne or exit square counts as an enemy for both sides, so it helps to "
         "trap a piece standing next to it.\n\n"
         "One move can capture several pieces at once, one in each direction."},
        {"The King",
         "The King is captured like any other piece, trapped between two Attackers, unless "
         "the Enclosure rule is on.\n\n"
         "Without the Corner exits rule the King escapes by reaching any square on the edge "
         "of the board.\n\n"
         "A side also loses when it has no pieces left, when none of its pieces can move at "
         "the start of its turn, or when it repeats the same move a third time (a warning "
         "comes at the second). You may resign at any time."},
        {"Rule variants (1)",
         "Enclosure: the King is only captured when enemies (or an empty throne or exit) "
         "close him in on all four sides. On the edge he cannot be captured.\n\n"
         "Weaponless King: a house rule you can note for the match. In this game the King "
         "still helps to capture.\n\n"
         "Shield wall: a row of enemy pieces along the edge, each blocked from the inside by "
         "one of your pieces, is captured when you close both ends of the row. A King in the "
         "row is not taken."},
        {"Rule variants (2)",
         "Defenders' fort: the Defenders also win when the King stands on the edge inside a "
         "fort, a space walled in by Defenders only that holds at least one empty square and "
         "touches no other edge.\n\n"
         "King's throne: the centre square is the throne. Only the King may stop there; "
         "empty, it is hostile to both sides.\n\n"
         "Corner exits: the four corners become exits. Only the King may enter them, and "
         "reaching a corner is now the only way for him to escape."},
    };
    return pages;
}

// Returns the same string object on each call; like the pages, it is constant and lives until the
// program ends.
const std::string& SecretText() {
    static const std::string text =
        "You found the hidden rune!\n\nLong before chess reached the North, players "
        "gathered around boards like this one through the winter nights. Whoever taught you "
        "this game was keeping a very old story alive.";
    return text;
}

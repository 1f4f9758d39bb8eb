/*
 * Plays a list of moves under the match rules and prints either an account of each move or, with
 * --json, only the final board. RunPlay parses the whole list before it plays the first move, so
 * unreadable text stops it before anything is printed, while a refused move stops it after the
 * account of the earlier ones.
 */
#include <iostream>
#include <stdexcept>

#include "app/tafl_board/board_io.h"
#include "app/tafl_board/board_text.h"
#include "app/tafl_board/commands.h"
#include "boards/serialize.h"
#include "rules/move_text.h"
#include "rules/notation.h"
#include "rules/rules_match.h"

namespace {

void PrintEvents(const std::vector<std::string>& events) {
    for (const std::string& e : events)
        std::cout << "   " << e << '\n';
}

std::vector<Tafl::Move> ParseMoves(const std::vector<std::string>& texts, const BoardRules& board) {
    std::vector<Tafl::Move> moves;
    for (size_t i = 0; i < texts.size(); ++i) {
        try {
            moves.push_back(Notation::ParseMove(texts[i], board.Width(), board.Height()));
        } catch (const std::invalid_argument& e) {
            // Adds the position in the list, counted from 1, so a bad third text is reported as
            // "move 3".
            throw std::invalid_argument("move " + std::to_string(i + 1) + ": " + e.what());
        }
    }
    return moves;
}

}  // namespace

int RunPlay(const PlayOptions& o) {
    RulesMatch match(ReadBoard(o.file, ParseForm(o.form), o.assets));
    const std::vector<Tafl::Move> moves = ParseMoves(o.moves, match.Board());
    if (!o.json)
        PrintEvents(match.OpeningEvents());
    for (size_t i = 0; i < moves.size(); ++i) {
        // Read before Play, because an accepted move can pass the turn and the lines below must
        // name the side that moved.
        const int team = match.CurrentTeam();
        std::vector<std::string> events;
        const std::string refusal = match.Play(moves[i], events);
        // An empty text means the move was accepted.
        if (!refusal.empty()) {
            std::cerr << "error: move " << i + 1 << " (" << o.moves[i] << ", " << TeamName(team)
                      << "): " << refusal << '\n';
            return 1;
        }
        if (!o.json) {
            std::cout << i + 1 << ". " << TeamName(team) << ' ' << MoveText(moves[i]) << '\n';
            PrintEvents(events);
        }
    }
    // Returns before the result and the picture, so the output can be read as JSON.
    if (o.json) {
        std::cout << Serialize::BoardToJson(*match.Board().board) << '\n';
        return 0;
    }
    if (match.Active()) {
        std::cout << "result: the match goes on, " << TeamName(match.CurrentTeam()) << " to move\n";
    } else {
        std::cout << "result: " << TeamName(match.Winner()) << " wins, " << match.EndReason()
                  << '\n';
    }
    std::cout << BoardPicture(*match.Board().board) << PictureLegend(*match.Board().board);
    return 0;
}

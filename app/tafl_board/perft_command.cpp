#include <chrono>
#include <cstdint>
#include <iostream>

#include "ai/ai.h"
#include "app/tafl_board/board_io.h"
#include "app/tafl_board/commands.h"
#include "rules/move_text.h"

using namespace Tafl;

namespace {

// Leaves of the move tree, with the computer opponent's own generator and make/undo (captures
// and, by the board's flag, the shield wall); finished games are searched on.
uint64_t Perft(AI& ai, Tiles& tiles, int depth, int team) {
    const std::vector<Move> moves = ai.AllMoves(tiles, team);
    if (depth == 1)
        return moves.size();
    uint64_t leaves = 0;
    for (const Move& m : moves) {
        const PiecePtr piece = tiles[size_t(ai.Idx(m.from))]->piece;
        const std::vector<Capture> captures = ai.MakeMove(tiles, ai.Idx(m.from), ai.Idx(m.to));
        leaves += Perft(ai, tiles, depth - 1, 1 - team);
        ai.UndoMove(tiles, piece, m, captures);
    }
    return leaves;
}

}  // namespace

int RunPerft(const PerftOptions& o) {
    BoardRules rules;
    rules.board = ReadBoard(o.file, ParseForm(o.form), o.assets);
    AI ai(1.0f, rules.Width(), rules.Height(), rules);
    Tiles tiles = AI::CopyTiles(rules.GetTiles());
    const auto start = std::chrono::steady_clock::now();
    uint64_t total = 0;
    if (o.divide) {
        for (const Move& m : ai.AllMoves(tiles, 0)) {
            const PiecePtr piece = tiles[size_t(ai.Idx(m.from))]->piece;
            const auto captures = ai.MakeMove(tiles, ai.Idx(m.from), ai.Idx(m.to));
            const uint64_t n = o.depth == 1 ? 1 : Perft(ai, tiles, o.depth - 1, 1);
            ai.UndoMove(tiles, piece, m, captures);
            std::cout << MoveText(m) << ": " << n << '\n';
            total += n;
        }
    } else {
        total = Perft(ai, tiles, o.depth, 0);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "perft " << o.depth << ": " << total << '\n';
    std::cerr << "time: " << seconds << " s\n";
    return 0;
}
